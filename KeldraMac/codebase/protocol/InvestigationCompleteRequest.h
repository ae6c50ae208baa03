/*
 * Defines the data a service sends when an investigation ends, as plain structs that nest from the
 * request down to single citations. A request joins an attempt id, an outcome and facts about the
 * host's run; the outcome is a variant holding either an answer or a failure. Enums travel as text
 * through the WireValues tables, and each struct has a from_json and to_json pair. Field order is
 * part of the contract, because the readers fill these structs by position.
 */
#pragma once

#include "codebase/protocol/RepositoryReading.h"
#include "codebase/protocol/WireEnum.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// The body of a relayed investigation result: the answer, or why there is none, and facts of the run.

enum class InvestigationCompleteRequestOutcomeResultResultStatus { answered, partial, needsContext };

// Ties each status to its text in JSON, which can differ from the enumerator: needsContext is sent
// as "needs_context".
template <>
struct WireValues<InvestigationCompleteRequestOutcomeResultResultStatus> {
    static constexpr const char* name = "InvestigationCompleteRequestOutcomeResultResultStatus";
    // The size is written by hand. A new status needs a row and a size of 4; raising the size
    // alone would leave a last row with the first status and an empty name.
    static constexpr std::array<std::pair<InvestigationCompleteRequestOutcomeResultResultStatus, std::string_view>, 3> table{{
        {InvestigationCompleteRequestOutcomeResultResultStatus::answered, "answered"},
        {InvestigationCompleteRequestOutcomeResultResultStatus::partial, "partial"},
        {InvestigationCompleteRequestOutcomeResultResultStatus::needsContext, "needs_context"},
    }};
};

// Set for each finding, so one answer can mix observed, inferred and proposed ones.
enum class InvestigationCompleteRequestOutcomeResultResultFindingsItemKind { observed, inferred, proposed };

template <>
struct WireValues<InvestigationCompleteRequestOutcomeResultResultFindingsItemKind> {
    static constexpr const char* name = "InvestigationCompleteRequestOutcomeResultResultFindingsItemKind";
    // The texts match the enumerators here but are kept apart from them, so renaming an enumerator
    // in the code need not change the JSON.
    static constexpr std::array<std::pair<InvestigationCompleteRequestOutcomeResultResultFindingsItemKind, std::string_view>, 3> table{{
        {InvestigationCompleteRequestOutcomeResultResultFindingsItemKind::observed, "observed"},
        {InvestigationCompleteRequestOutcomeResultResultFindingsItemKind::inferred, "inferred"},
        {InvestigationCompleteRequestOutcomeResultResultFindingsItemKind::proposed, "proposed"},
    }};
};

// One place in the code that supports a finding.
struct InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem {
    QString path;
    std::optional<QString> symbol;
    // Absent means no line was given, and compares unequal to any number, 0 included.
    std::optional<qint64> line;

    bool operator==(const InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem&) const = default;
};
// Declared in the namespace of the struct, where argument-dependent lookup finds the pair; the
// other pairs below follow the same rule.
void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem& value);
void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem& value);

// One statement of the answer with the places that back it. Equality also compares the citations
// in order, so the same citations in another order make a different finding.
struct InvestigationCompleteRequestOutcomeResultResultFindingsItem {
    InvestigationCompleteRequestOutcomeResultResultFindingsItemKind kind;
    QString detail;
    std::vector<InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem> citations;

    bool operator==(const InvestigationCompleteRequestOutcomeResultResultFindingsItem&) const = default;
};
void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResultResultFindingsItem& value);
void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResultResultFindingsItem& value);

// One way forward and what it would bring; both texts are required when read.
struct InvestigationCompleteRequestOutcomeResultResultOptionsItem {
    QString approach;
    QString consequences;

    bool operator==(const InvestigationCompleteRequestOutcomeResultResultOptionsItem&) const = default;
};
void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResultResultOptionsItem& value);
void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResultResultOptionsItem& value);

// The answer itself. unknowns and questionsForKeldra have the same type, so exchanging them here
// without changing from_json would silently swap their contents.
struct InvestigationCompleteRequestOutcomeResultResult {
    // Has no initial value: a variable declared without braces holds an indeterminate status until
    // one is assigned.
    InvestigationCompleteRequestOutcomeResultResultStatus status;
    QString answer;
    std::vector<InvestigationCompleteRequestOutcomeResultResultFindingsItem> findings;
    std::vector<InvestigationCompleteRequestOutcomeResultResultOptionsItem> options;
    std::vector<QString> unknowns;
    std::vector<QString> questionsForKeldra;

    bool operator==(const InvestigationCompleteRequestOutcomeResultResult&) const = default;
};
void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResultResult& value);
void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResultResult& value);

// Wraps the answer so that it sits under its own "result" key and forms a distinct alternative of
// the outcome.
struct InvestigationCompleteRequestOutcomeResult {
    InvestigationCompleteRequestOutcomeResultResult result;

    bool operator==(const InvestigationCompleteRequestOutcomeResult&) const = default;
};
void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResult& value);
void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResult& value);

// The fixed set of reasons for having no answer. A timeout, a passed deadline and a lost lease are
// separate values, so code that treats them alike must name each one.
enum class InvestigationCompleteRequestOutcomeFailureReason { binaryUnavailable, authenticationFailed, quotaExhausted, checkoutChanged, invalidOutput, outputOverLimit, timeout, canceled, leaseLost, deadlineExceeded, workerOffline, processFailed };

template <>
struct WireValues<InvestigationCompleteRequestOutcomeFailureReason> {
    static constexpr const char* name = "InvestigationCompleteRequestOutcomeFailureReason";
    // Twelve rows for twelve reasons. A reason added to the enum without a row here still compiles
    // but has no text to be sent as.
    static constexpr std::array<std::pair<InvestigationCompleteRequestOutcomeFailureReason, std::string_view>, 12> table{{
        {InvestigationCompleteRequestOutcomeFailureReason::binaryUnavailable, "binary_unavailable"},
        {InvestigationCompleteRequestOutcomeFailureReason::authenticationFailed, "authentication_failed"},
        {InvestigationCompleteRequestOutcomeFailureReason::quotaExhausted, "quota_exhausted"},
        {InvestigationCompleteRequestOutcomeFailureReason::checkoutChanged, "checkout_changed"},
        {InvestigationCompleteRequestOutcomeFailureReason::invalidOutput, "invalid_output"},
        {InvestigationCompleteRequestOutcomeFailureReason::outputOverLimit, "output_over_limit"},
        {InvestigationCompleteRequestOutcomeFailureReason::timeout, "timeout"},
        {InvestigationCompleteRequestOutcomeFailureReason::canceled, "canceled"},
        {InvestigationCompleteRequestOutcomeFailureReason::leaseLost, "lease_lost"},
        {InvestigationCompleteRequestOutcomeFailureReason::deadlineExceeded, "deadline_exceeded"},
        {InvestigationCompleteRequestOutcomeFailureReason::workerOffline, "worker_offline"},
        {InvestigationCompleteRequestOutcomeFailureReason::processFailed, "process_failed"},
    }};
};

// The reason is the part meant for code to act on; the message is optional wording beside it.
struct InvestigationCompleteRequestOutcomeFailure {
    InvestigationCompleteRequestOutcomeFailureReason reason;
    std::optional<QString> message;

    bool operator==(const InvestigationCompleteRequestOutcomeFailure&) const = default;
};
void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeFailure& value);
void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeFailure& value);

// Holds exactly one of the two alternatives, so a body cannot carry both an answer and a failure.
// Two outcomes are equal only if they hold the same alternative with equal contents.
struct InvestigationCompleteRequestOutcome {
    using Value = std::variant<InvestigationCompleteRequestOutcomeResult, InvestigationCompleteRequestOutcomeFailure>;
    // Default construction picks the first alternative, the answer. The order of the alternatives
    // must match the list of tag names in the source file.
    Value value;

    bool operator==(const InvestigationCompleteRequestOutcome&) const = default;
};
void from_json(const json::Json& j, InvestigationCompleteRequestOutcome& value);
void to_json(json::Json& j, const InvestigationCompleteRequestOutcome& value);

// Token counts of the run. An absent count means it was not given, which is not the same as 0.
struct InvestigationCompleteRequestHostUsage {
    std::optional<qint64> inputTokens;
    std::optional<qint64> cachedInputTokens;
    std::optional<qint64> outputTokens;
    std::optional<qint64> reasoningTokens;

    bool operator==(const InvestigationCompleteRequestHostUsage&) const = default;
};
void from_json(const json::Json& j, InvestigationCompleteRequestHostUsage& value);
void to_json(json::Json& j, const InvestigationCompleteRequestHostUsage& value);

// Facts about the run, sent with an answer and with a failure alike.
struct InvestigationCompleteRequestHost {
    RepositoryReading repositoryBefore;
    RepositoryReading repositoryAfter;
    // A field of its own: nothing in this type keeps it in step with the two readings above, so
    // whoever fills the struct must set all three to agree.
    bool stale;
    std::optional<QString> codexSessionId;
    std::optional<QString> codexVersion;
    std::optional<QString> model;
    // Like stale, it has no initial value and must be set before the struct is read or sent.
    qint64 elapsedMs;
    // Absent when there are no usage figures at all; a present value may still lack single counts.
    std::optional<InvestigationCompleteRequestHostUsage> usage;

    bool operator==(const InvestigationCompleteRequestHost&) const = default;
};
void from_json(const json::Json& j, InvestigationCompleteRequestHost& value);
void to_json(json::Json& j, const InvestigationCompleteRequestHost& value);

// The whole body. It names the attempt but not the investigation, whose id the relay's complete()
// takes beside the body and checks before sending.
struct InvestigationCompleteRequest {
    QString attemptId;
    InvestigationCompleteRequestOutcome outcome;
    InvestigationCompleteRequestHost host;

    bool operator==(const InvestigationCompleteRequest&) const = default;
};
void from_json(const json::Json& j, InvestigationCompleteRequest& value);
void to_json(json::Json& j, const InvestigationCompleteRequest& value);

} // namespace keldra
