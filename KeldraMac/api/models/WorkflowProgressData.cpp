/*
 * Converts progress records between JSON and optional fields, using the same nine keys in both
 * directions, so a record written here reads back equal. The text reader wraps the strict decoder
 * and turns its failures into no progress.
 */
#include "WorkflowProgressData.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, WorkflowProgressData& progress)
{
    progress.phase = json::optional<QString>(j, "phase");
    progress.pct = json::optional<qint64>(j, "pct");
    progress.error = json::optional<QString>(j, "error");
    progress.toolName = json::optional<QString>(j, "toolName");
    progress.stage = json::optional<QString>(j, "stage");
    progress.asked = json::optional<qint64>(j, "asked");
    progress.answered = json::optional<qint64>(j, "answered");
    progress.workerLabel = json::optional<QString>(j, "workerLabel");
    progress.workerCapacity = json::optional<qint64>(j, "workerCapacity");
}

void to_json(json::Json& j, const WorkflowProgressData& progress)
{
    // Starting from an object makes a record with no fields come out as {} and not null.
    j = json::Json::object();
    json::put(j, "phase", progress.phase);
    json::put(j, "pct", progress.pct);
    json::put(j, "error", progress.error);
    json::put(j, "toolName", progress.toolName);
    json::put(j, "stage", progress.stage);
    json::put(j, "asked", progress.asked);
    json::put(j, "answered", progress.answered);
    json::put(j, "workerLabel", progress.workerLabel);
    json::put(j, "workerCapacity", progress.workerCapacity);
}

std::optional<WorkflowProgressData> workflowProgressFromText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Covers both parsing and decoding, so one mistyped member costs the whole record:
    // {"phase":"x","pct":"40"} gives none, not a phase without pct.
    try {
        return json::JsonCoder<WorkflowProgressData>::decode(json::parse(text->toUtf8()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace keldra
