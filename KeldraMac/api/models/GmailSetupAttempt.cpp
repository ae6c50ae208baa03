/*
 * Decodes one run of mail preparation and maps its three enumerations to and from their wire
 * texts. Each enumeration has one table that both directions read, so a text is written down only
 * once. The fromRaw functions give none for a text without a row, and the decoders turn that none
 * into unknown. The attempt's decoder then gathers these values with its counts and optional
 * parts.
 */
#include "api/models/GmailSetupAttempt.h"

#include "api/models/WireTextEnum.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

// A new case needs a row here as well as in the enumeration; nothing in the table's declaration
// makes the compiler ask for it. The unknown case has its own row, so a value that was read as
// unknown is written back as "unknown" and its first text is lost.
constexpr std::pair<GmailSetupFailure, const char*> setupFailureTexts[] = {
    {GmailSetupFailure::accountUnavailable, "account_unavailable"},
    {GmailSetupFailure::emailNotRead, "email_not_read"},
    {GmailSetupFailure::unverified, "unverified"},
    {GmailSetupFailure::indexFailed, "index_failed"},
    {GmailSetupFailure::threadBuildFailed, "thread_build_failed"},
    {GmailSetupFailure::runFailed, "run_failed"},
    {GmailSetupFailure::unknown, "unknown"},
};

constexpr std::pair<GmailSetupAttempt::Stage, const char*> setupStageTexts[] = {
    {GmailSetupAttempt::Stage::waiting, "waiting"},
    {GmailSetupAttempt::Stage::preparing, "preparing"},
    {GmailSetupAttempt::Stage::finished, "finished"},
    {GmailSetupAttempt::Stage::unknown, "unknown"},
};

constexpr std::pair<GmailSetupAttempt::Outcome, const char*> setupOutcomeTexts[] = {
    {GmailSetupAttempt::Outcome::ready, "ready"},
    {GmailSetupAttempt::Outcome::completedEmpty, "completed_empty"},
    {GmailSetupAttempt::Outcome::failed, "failed"},
    {GmailSetupAttempt::Outcome::unknown, "unknown"},
};

} // namespace

namespace gmail_setup_failure {
QString toRaw(GmailSetupFailure failure)
{
    return wireText<GmailSetupFailure>(setupFailureTexts, failure);
}
std::optional<GmailSetupFailure> fromRaw(const QString& raw)
{
    return wireCase<GmailSetupFailure>(setupFailureTexts, raw);
}
} // namespace gmail_setup_failure

namespace gmail_setup_attempt_stage {
QString toRaw(GmailSetupAttempt::Stage stage)
{
    return wireText<GmailSetupAttempt::Stage>(setupStageTexts, stage);
}
std::optional<GmailSetupAttempt::Stage> fromRaw(const QString& raw)
{
    return wireCase<GmailSetupAttempt::Stage>(setupStageTexts, raw);
}
} // namespace gmail_setup_attempt_stage

namespace gmail_setup_attempt_outcome {
QString toRaw(GmailSetupAttempt::Outcome outcome)
{
    return wireText<GmailSetupAttempt::Outcome>(setupOutcomeTexts, outcome);
}
std::optional<GmailSetupAttempt::Outcome> fromRaw(const QString& raw)
{
    return wireCase<GmailSetupAttempt::Outcome>(setupOutcomeTexts, raw);
}
} // namespace gmail_setup_attempt_outcome

void from_json(const json::Json& j, GmailSetupFailure& failure)
{
    // A text such as "quota_hit" has no row, so fromRaw gives none and the failure becomes
    // unknown. The fallback covers only that case: value_or does not catch anything the text
    // decoder throws.
    failure = gmail_setup_failure::fromRaw(json::JsonCoder<QString>::decode(j)).value_or(GmailSetupFailure::unknown);
}

void from_json(const json::Json& j, GmailSetupAttempt::Stage& stage)
{
    stage = gmail_setup_attempt_stage::fromRaw(json::JsonCoder<QString>::decode(j))
                .value_or(GmailSetupAttempt::Stage::unknown);
}

void from_json(const json::Json& j, GmailSetupAttempt::Outcome& outcome)
{
    outcome = gmail_setup_attempt_outcome::fromRaw(json::JsonCoder<QString>::decode(j))
                  .value_or(GmailSetupAttempt::Outcome::unknown);
}

// The attempt may leave coverage out, but once sent it must be whole. The two flags are read
// separately, and nothing here checks one against the other.
void from_json(const json::Json& j, GmailSetupCoverage& coverage)
{
    coverage.planned = json::required<qint64>(j, "planned");
    coverage.unchanged = json::required<qint64>(j, "unchanged");
    coverage.deferred = json::required<qint64>(j, "deferred");
    coverage.complete = json::required<bool>(j, "complete");
    coverage.partial = json::required<bool>(j, "partial");
}

void from_json(const json::Json& j, GmailSetupAttempt::Progress& progress)
{
    progress.done = json::required<qint64>(j, "done");
    progress.total = json::required<qint64>(j, "total");
}

void from_json(const json::Json& j, GmailSetupAttempt& attempt)
{
    attempt.id = json::required<QString>(j, "id");
    attempt.version = json::required<qint64>(j, "version");
    attempt.providerId = json::required<QString>(j, "providerId");
    attempt.address = json::required<QString>(j, "address");
    // The key must be present, but its text may be new: an unfamiliar stage reads as unknown.
    attempt.stage = json::required<GmailSetupAttempt::Stage>(j, "stage");
    attempt.phase = json::optional<QString>(j, "phase");
    attempt.progress = json::optional<GmailSetupAttempt::Progress>(j, "progress");
    // No outcome and an unknown outcome are different results: a missing key leaves the optional
    // empty, while an unfamiliar text fills it with Outcome::unknown. The same holds for failure
    // below.
    attempt.outcome = json::optional<GmailSetupAttempt::Outcome>(j, "outcome");
    attempt.failure = json::optional<GmailSetupFailure>(j, "failure");
    attempt.coverage = json::optional<GmailSetupCoverage>(j, "coverage");
}

} // namespace keldra
