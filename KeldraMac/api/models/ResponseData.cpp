/*
 * Decodes the payload of an answer, whose fields may all be missing. The plain ones are read
 * directly and let errors through, while the last two pass through a helper that turns a decoding
 * error into an absent value.
 */
#include "ResponseData.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// Gives none both for a missing member and for one that throws DecodingError, without a report, so
// the caller cannot tell them apart; other exceptions still pass.
template <class T>
std::optional<T> lenientMember(const json::Json& object, const char* key)
{
    try {
        return json::optional<T>(object, key);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace

void from_json(const json::Json& j, ResponseData& data)
{
    data.content = json::optional<QString>(j, "content");
    data.text = json::optional<QString>(j, "text");
    data.response = json::optional<QString>(j, "response");
    data.reasoning = json::optional<QString>(j, "reasoning");
    data.proposed = json::optional<QString>(j, "proposed");
    data.question = json::optional<QString>(j, "question");
    data.summary = json::optional<QString>(j, "summary");
    data.mainPoints = json::optional<std::vector<QString>>(j, "mainPoints");
    data.actionItems = json::optional<std::vector<QString>>(j, "actionItems");
    data.followUp = json::optional<std::vector<QString>>(j, "followUp");
    data.toolUses = json::optional<std::vector<ToolUseItem>>(j, "toolUses");
    data.type = json::optional<QString>(j, "type");
    data.model = json::optional<QString>(j, "model");
    // A malformed "agentProgress" costs only itself, whereas a number under "mainPoints" has
    // already ended the decode above.
    data.agentProgress = lenientMember<AgentProgress>(j, "agentProgress");
    data.notebookCard = lenientMember<NotebookCard>(j, "notebookCard");
}

} // namespace keldra
