/*
 * Decodes the status of a codebase run, from the top-level reply down through its worker and
 * outcome. The run's own state goes through one table of raw texts that toRaw and fromRaw share,
 * while the states inside the outcome stay free text. A failure in a nested decoder ends the whole
 * decode.
 */
#include "CodebaseRunStatusResponse.h"

#include "core/JsonCoder.h"

#include <array>
#include <utility>

namespace keldra {

namespace {

using State = CodebaseRunStatusResponse::State;

// Both lookups scan this table, so a new state needs a row here and a larger array size. Without a
// row, toRaw gives an empty string and fromRaw never yields the state.
constexpr std::array<std::pair<State, const char*>, 4> rawValues{{
    {State::notStarted, "not_started"},
    {State::running, "running"},
    {State::finished, "finished"},
    {State::failed, "failed"},
}};

} // namespace

namespace codebase_run_status_response_state {

QString toRaw(State state)
{
    for (const auto& [candidate, raw] : rawValues) {
        if (candidate == state)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<State> fromRaw(const QString& raw)
{
    for (const auto& [state, candidate] : rawValues) {
        if (raw == QLatin1String(candidate))
            return state;
    }
    return std::nullopt;
}

} // namespace codebase_run_status_response_state

void from_json(const json::Json& j, State& state)
{
    const auto parsed = codebase_run_status_response_state::fromRaw(json::JsonCoder<QString>::decode(j));
    if (!parsed)
        throw DecodingError::dataCorrupted({}, QStringLiteral("Not a run state"));
    // Reached only after a match: a text such as "queued" throws above and leaves state unchanged.
    state = *parsed;
}

void from_json(const json::Json& j, CodebaseRunStatusResponse::Worker& worker)
{
    worker.id = json::required<QString>(j, "id");
    worker.reading = json::required<CodebaseReadingPayload>(j, "reading");
}

void from_json(const json::Json& j, CodebaseRunStatusResponse::Outcome::Investigation& investigation)
{
    investigation.investigationId = json::required<QString>(j, "investigationId");
    investigation.state = json::required<QString>(j, "state");
    investigation.failureReason = json::optional<QString>(j, "failureReason");
}

void from_json(const json::Json& j, CodebaseRunStatusResponse::Outcome& outcome)
{
    // Plain text, unlike the reply's own state, so a value outside the four raw ones still
    // decodes.
    outcome.state = json::required<QString>(j, "state");
    outcome.investigations =
        json::optional<std::vector<CodebaseRunStatusResponse::Outcome::Investigation>>(j, "investigations");
}

void from_json(const json::Json& j, CodebaseRunStatusResponse& response)
{
    response.assetId = json::required<QString>(j, "assetId");
    // Required, so the default notStarted never stands in for a missing state.
    response.state = json::required<State>(j, "state");
    response.workflowId = json::optional<QString>(j, "workflowId");
    response.designRevision = json::required<QString>(j, "designRevision");
    response.worker = json::required<CodebaseRunStatusResponse::Worker>(j, "worker");
    response.processingStatus = json::optional<QString>(j, "processingStatus");
    response.outcome = json::optional<CodebaseRunStatusResponse::Outcome>(j, "outcome");
}

} // namespace keldra
