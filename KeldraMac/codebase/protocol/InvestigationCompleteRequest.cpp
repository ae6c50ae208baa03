/*
 * Converts the body of a finished investigation between JSON and its nested structs. Each level
 * reads and writes its own keys and leaves inner objects and lists to the conversions of their
 * types, from the request down to a single citation. The outcome is the one place where the JSON
 * decides the type: its "type" tag selects an answer or a failure. Readers fill structs by
 * position, so their order must follow the fields in the header, and the writers must use the same
 * keys.
 */
#include "codebase/protocol/InvestigationCompleteRequest.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem& value)
{
    // Only the path is required: a citation can point to a whole file, with no symbol or line.
    value = InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem{wire::required<QString>(j, "path"),
        wire::optional<QString>(j, "symbol"),
        wire::optional<qint64>(j, "line")};
}

void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem& value)
{
    wire::write(j, "path", value.path);
    wire::write(j, "symbol", value.symbol);
    wire::write(j, "line", value.line);
}

void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResultResultFindingsItem& value)
{
    // The kind goes through its table of wire names, and the list is read one citation at a time
    // by the conversion above.
    value = InvestigationCompleteRequestOutcomeResultResultFindingsItem{wire::required<InvestigationCompleteRequestOutcomeResultResultFindingsItemKind>(j, "kind"),
        wire::required<QString>(j, "detail"),
        wire::required<std::vector<InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem>>(j, "citations")};
}

void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResultResultFindingsItem& value)
{
    wire::write(j, "kind", value.kind);
    wire::write(j, "detail", value.detail);
    wire::write(j, "citations", value.citations);
}

void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResultResultOptionsItem& value)
{
    // Both fields are strings, so swapping these two reads would compile and exchange the approach
    // with its consequences.
    value = InvestigationCompleteRequestOutcomeResultResultOptionsItem{wire::required<QString>(j, "approach"),
        wire::required<QString>(j, "consequences")};
}

void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResultResultOptionsItem& value)
{
    wire::write(j, "approach", value.approach);
    wire::write(j, "consequences", value.consequences);
}

void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResultResult& value)
{
    // The status arrives as text, such as "needs_context". All six keys are required whatever the
    // status is, so a partial answer carries its lists too. The last two are both lists of strings
    // and depend on their order here.
    value = InvestigationCompleteRequestOutcomeResultResult{wire::required<InvestigationCompleteRequestOutcomeResultResultStatus>(j, "status"),
        wire::required<QString>(j, "answer"),
        wire::required<std::vector<InvestigationCompleteRequestOutcomeResultResultFindingsItem>>(j, "findings"),
        wire::required<std::vector<InvestigationCompleteRequestOutcomeResultResultOptionsItem>>(j, "options"),
        wire::required<std::vector<QString>>(j, "unknowns"),
        wire::required<std::vector<QString>>(j, "questionsForKeldra")};
}

void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResultResult& value)
{
    wire::write(j, "status", value.status);
    wire::write(j, "answer", value.answer);
    wire::write(j, "findings", value.findings);
    wire::write(j, "options", value.options);
    wire::write(j, "unknowns", value.unknowns);
    wire::write(j, "questionsForKeldra", value.questionsForKeldra);
}

void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeResult& value)
{
    // This "result" is the key that holds the answer; the tag value "result" that selects this
    // type is a separate use of the word.
    value = InvestigationCompleteRequestOutcomeResult{wire::required<InvestigationCompleteRequestOutcomeResultResult>(j, "result")};
}

void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeResult& value)
{
    wire::write(j, "result", value.result);
}

void from_json(const json::Json& j, InvestigationCompleteRequestOutcomeFailure& value)
{
    // A failure must give a reason from the table, but it may come without a message.
    value = InvestigationCompleteRequestOutcomeFailure{wire::required<InvestigationCompleteRequestOutcomeFailureReason>(j, "reason"),
        wire::optional<QString>(j, "message")};
}

void to_json(json::Json& j, const InvestigationCompleteRequestOutcomeFailure& value)
{
    wire::write(j, "reason", value.reason);
    wire::write(j, "message", value.message);
}

namespace {

// Paired with the variant's alternatives by position: index 0, "result", is the answer and index
// 1, "failure", the failure. Reordering one list without the other would attach each tag to the
// wrong type.
constexpr std::array<const char*, 2> investigationCompleteRequestOutcomeNames{"result", "failure"};

} // namespace

void from_json(const json::Json& j, InvestigationCompleteRequestOutcome& value)
{
    // The tag is looked up in the names above; the last argument is the start of the error text
    // for a tag that is not among them.
    value.value = wire::decodeUnion<InvestigationCompleteRequestOutcome::Value>(j, "type", investigationCompleteRequestOutcomeNames, "unknown InvestigationCompleteRequestOutcome ");
}

void to_json(json::Json& j, const InvestigationCompleteRequestOutcome& value)
{
    // Uses the same key and names as the reader, so a written outcome reads back as the same
    // alternative.
    wire::encodeUnion(j, value.value, "type", investigationCompleteRequestOutcomeNames);
}

// Each count is optional by itself, so one that was not given stays distinct from a count of zero.
void from_json(const json::Json& j, InvestigationCompleteRequestHostUsage& value)
{
    value = InvestigationCompleteRequestHostUsage{wire::optional<qint64>(j, "inputTokens"),
        wire::optional<qint64>(j, "cachedInputTokens"),
        wire::optional<qint64>(j, "outputTokens"),
        wire::optional<qint64>(j, "reasoningTokens")};
}

void to_json(json::Json& j, const InvestigationCompleteRequestHostUsage& value)
{
    wire::write(j, "inputTokens", value.inputTokens);
    wire::write(j, "cachedInputTokens", value.cachedInputTokens);
    wire::write(j, "outputTokens", value.outputTokens);
    wire::write(j, "reasoningTokens", value.reasoningTokens);
}

void from_json(const json::Json& j, InvestigationCompleteRequestHost& value)
{
    // The two repository readings share a type, as do the three optional strings, so only their
    // order keeps them apart. stale is taken as sent, not worked out here from the two readings.
    // usage may be missing as a whole, which differs from a usage object with no counts.
    value = InvestigationCompleteRequestHost{wire::required<RepositoryReading>(j, "repositoryBefore"),
        wire::required<RepositoryReading>(j, "repositoryAfter"),
        wire::required<bool>(j, "stale"),
        wire::optional<QString>(j, "codexSessionId"),
        wire::optional<QString>(j, "codexVersion"),
        wire::optional<QString>(j, "model"),
        wire::required<qint64>(j, "elapsedMs"),
        wire::optional<InvestigationCompleteRequestHostUsage>(j, "usage")};
}

void to_json(json::Json& j, const InvestigationCompleteRequestHost& value)
{
    wire::write(j, "repositoryBefore", value.repositoryBefore);
    wire::write(j, "repositoryAfter", value.repositoryAfter);
    wire::write(j, "stale", value.stale);
    wire::write(j, "codexSessionId", value.codexSessionId);
    wire::write(j, "codexVersion", value.codexVersion);
    wire::write(j, "model", value.model);
    wire::write(j, "elapsedMs", value.elapsedMs);
    wire::write(j, "usage", value.usage);
}

// The host facts are required beside either outcome, so a failed run must report its repository
// readings and elapsed time as well.
void from_json(const json::Json& j, InvestigationCompleteRequest& value)
{
    value = InvestigationCompleteRequest{wire::required<QString>(j, "attemptId"),
        wire::required<InvestigationCompleteRequestOutcome>(j, "outcome"),
        wire::required<InvestigationCompleteRequestHost>(j, "host")};
}

void to_json(json::Json& j, const InvestigationCompleteRequest& value)
{
    // These keys are the top level of the body; outcome and host write their own objects beneath
    // them.
    wire::write(j, "attemptId", value.attemptId);
    wire::write(j, "outcome", value.outcome);
    wire::write(j, "host", value.host);
}

} // namespace keldra
