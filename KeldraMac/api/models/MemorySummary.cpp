/*
 * Converts a summary between JSON and MemorySummary, member by member, with absence kept as an
 * unset optional in both directions.
 */
#include "MemorySummary.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, MemorySummary& summary)
{
    summary.text = json::optional<QString>(j, "text");
    // An absent list stays unset, which the struct's comparison tells apart from an empty list.
    // Code that shows the points has to handle both.
    summary.mainPoints = json::optional<std::vector<QString>>(j, "mainPoints");
    summary.actionItems = json::optional<std::vector<QString>>(j, "actionItems");
    summary.followUp = json::optional<std::vector<QString>>(j, "followUp");
    summary.sentiment = json::optional<QString>(j, "sentiment");
    summary.templateFields = json::optional<std::map<QString, TemplateFieldValue>>(j, "templateFields");
}

void to_json(json::Json& j, const MemorySummary& summary)
{
    j = json::Json::object();
    json::put(j, "text", summary.text);
    json::put(j, "mainPoints", summary.mainPoints);
    json::put(j, "actionItems", summary.actionItems);
    json::put(j, "followUp", summary.followUp);
    json::put(j, "sentiment", summary.sentiment);
    json::put(j, "templateFields", summary.templateFields);
}

} // namespace keldra
