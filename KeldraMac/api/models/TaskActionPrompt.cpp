#include "TaskActionPrompt.h"

#include "api/models/SafeDecode.h"

namespace keldra {

void from_json(const json::Json& j, ContextPoint& point)
{
    point.label = json::required<QString>(j, "label");
    point.content = json::required<QString>(j, "content");
    point.sourceQuote = json::optional<QString>(j, "sourceQuote");
}

void from_json(const json::Json& j, ActionPromptDetail& detail)
{
    detail.instruction = json::optional<QString>(j, "instruction");
    detail.contextPoints = json::optional<std::vector<ContextPoint>>(j, "contextPoints");
    detail.delegates = json::optional<std::vector<QString>>(j, "delegates");
    detail.outputRequirements = json::optional<std::vector<QString>>(j, "outputRequirements");
}

void from_json(const json::Json& j, ActionMentions::PersonMention& person)
{
    person.name = json::optional<QString>(j, "name");
    person.email = json::optional<QString>(j, "email");
    person.role = json::optional<QString>(j, "role");
}

void from_json(const json::Json& j, ActionMentions::DocumentMention& document)
{
    document.type = json::optional<QString>(j, "type");
    document.display = json::optional<QString>(j, "display");
    document.summary = json::optional<QString>(j, "summary");
}

void from_json(const json::Json& j, ActionMentions& mentions)
{
    constexpr char owner[] = "ActionMentions";
    mentions.people = SafeDecode::optional<std::vector<ActionMentions::PersonMention>>(j, "people", owner);
    mentions.documents = SafeDecode::optional<std::vector<ActionMentions::DocumentMention>>(j, "documents", owner);
}

void from_json(const json::Json& j, TaskActionPrompt& prompt)
{
    constexpr char owner[] = "TaskActionPrompt";
    prompt.actionId = SafeDecode::optional<QString>(j, "actionId", owner);
    prompt.agentTarget = SafeDecode::optional<QString>(j, "agentTarget", owner);
    prompt.prompt = SafeDecode::optional<ActionPromptDetail>(j, "prompt", owner);
    prompt.mentions = SafeDecode::optional<ActionMentions>(j, "mentions", owner);
    prompt.rawPromptText = SafeDecode::optional<QString>(j, "rawPromptText", owner);
}

} // namespace keldra
