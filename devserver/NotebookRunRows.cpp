/*
 * Turns the start and end of a kernel session and the report of an executed cell into ShapeLog
 * rows for one user. A session is one KernelSession row, written at its start and updated at its
 * end under the same id. An execution report is first matched by order with its cell in the run's
 * manifest, then stored as a NotebookExecution row followed by a NotebookOutput row per output
 * object. Ids of executions and outputs are built from the run id and positions, so the rows link
 * up without a lookup.
 */
#include "devserver/NotebookRunRows.h"

#include "devserver/Reply.h"
#include "devserver/ShapeLog.h"

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// A shape value as the service sends it: texts as they are, anything else as its JSON text.
std::optional<std::string> runRowValue(const ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    // The text ok stays without quotes, the number 3 becomes the text 3, and an absent or null
    // member gives no value.
    return found->is_string() ? found->get<std::string>() : found->dump();
}

ordered_json manifestEntry(const ordered_json& manifest, const ordered_json& order)
{
    if (manifest.is_array()) {
        for (const ordered_json& entry : manifest) {
            if (entry.is_object() && entry.value("order", ordered_json()) == order)
                return entry;
        }
    }
    // An empty object lets the caller read cellId and revision with their defaults instead of
    // testing for a missing cell.
    return ordered_json::object();
}

} // namespace

void NotebookRunRows::sessionStarted(const std::string& sessionId, const std::string& assetId,
                                     const std::string& deviceId, const std::string& imageDigest)
{
    shapes.upsert(userId, "KernelSession", {{"id", sessionId}, {"assetId", assetId}, {"deviceId", deviceId},
                                            {"imageDigest", imageDigest}, {"startedAt", internetNow()}});
}

void NotebookRunRows::sessionEnded(const std::string& sessionId, const std::string& reason)
{
    shapes.update(userId, "KernelSession", {{"id", sessionId}, {"endedAt", internetNow()}, {"endReason", reason}});
}

void NotebookRunRows::executed(const std::string& runId, const std::string& assetId, const ordered_json& manifest,
                               const std::string& sessionId, const ordered_json& execution)
{
    if (!execution.is_object())
        return;
    const ordered_json cell = manifestEntry(manifest, execution.value("order", ordered_json()));
    const std::string cellId = cell.value("cellId", std::string());
    // Run r1 and order 2 give r1-2, and its output with index 0 gives r1-2-0. The same report sent
    // again addresses the same rows.
    const std::string executionId = runId + "-" + runRowValue(execution, "order").value_or("0");
    shapes.upsert(userId, "NotebookExecution",
                  {{"id", executionId}, {"runId", runId}, {"assetId", assetId}, {"cellId", cellId},
                   {"revision", runRowValue(cell, "revision").value_or("0")},
                   {"order", runRowValue(execution, "order").value_or("0")}, {"sessionId", sessionId},
                   {"executionSeq", runRowValue(execution, "executionSeq")},
                   {"executionCount", runRowValue(execution, "executionCount")},
                   {"status", runRowValue(execution, "status").value_or("")},
                   {"startedAt", runRowValue(execution, "startedAt")},
                   {"finishedAt", runRowValue(execution, "finishedAt")}});
    const auto outputs = execution.find("outputs");
    if (outputs == execution.end() || !outputs->is_array())
        return;
    for (const ordered_json& output : *outputs) {
        if (!output.is_object())
            continue;
        ShapeLog::Row row{{"id", executionId + "-" + runRowValue(output, "index").value_or("0")},
                          {"executionId", executionId}, {"assetId", assetId}, {"cellId", cellId},
                          {"truncated", output.value("truncated", false) ? "true" : "false"},
                          {"createdAt", internetNow()}};
        // These columns carry the output's own member names; a member the output lacks leaves its
        // column null.
        for (const char* column : {"index", "outputType", "name", "text", "data", "metadata", "executionCount", "ename",
                                   "evalue", "traceback", "displayId"})
            row[column] = runRowValue(output, column);
        shapes.upsert(userId, "NotebookOutput", row);
    }
}

} // namespace keldra::devserver
