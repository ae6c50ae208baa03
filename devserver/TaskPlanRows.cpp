/*
 * Turns a task's plan from JSON into columns of an "Asset" row and back. planColumns splits the
 * plan for writePlanRow and editPlanRow, and readPlanRow puts it together again, so those two must
 * stay mirror images. An edit is a read, a merge in memory and an update of the plan's columns.
 */
#include "devserver/TaskPlanRows.h"

#include "devserver/AssetShapeData.h"
#include "devserver/DetailVersion.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"

#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// The row id is derived from the task id, so "t1" gives "plan-t1" and a task has one plan row that
// can be found without a search.
std::string rowId(const std::string& taskId)
{
    return "plan-" + taskId;
}

// Parsing runs with exceptions off: missing, malformed or non-object text gives an empty object.
ordered_json parsedObject(const std::optional<std::string>& text)
{
    ordered_json value = text ? ordered_json::parse(*text, nullptr, false) : ordered_json::object();
    return value.is_object() ? value : ordered_json::object();
}

// Treats an absent column and a NULL one alike.
std::optional<std::string> column(const ShapeLog::Row& row, const char* name)
{
    const auto found = row.find(name);
    return found == row.end() ? std::nullopt : found->second;
}

// The row's columns that hold the plan, with the fingerprint the program checks its copy against.
ShapeLog::Row planColumns(const ordered_json& plan)
{
    ordered_json content = plan.value("header", ordered_json::object());
    const std::string title = content.value("title", "");
    content.erase("title");
    ordered_json data = plan;
    data.erase("header");
    // Dumped once, so that the fingerprint covers exactly the text that is stored.
    const std::string contentText = content.dump();
    const std::string dataText = data.dump();
    return {{"id", rowId(plan.at("taskId").get<std::string>())}, {"title", title}, {"content", contentText},
            {"data", dataText},
            {"detailVersion", detailVersion({{"content", contentText}, {"contentHistory", std::nullopt},
                                             {"data", dataText}, {"attachments", std::nullopt}})},
            {"updatedAt", internetNow()}};
}

} // namespace

void writePlanRow(ShapeLog& shapes, const std::string& userId, const ordered_json& plan, const ShapeLog::Row& extra)
{
    // The extra columns may replace the plan's, but not the fixed ones set after them; the summary
    // uses the title that results.
    ShapeLog::Row row = planColumns(plan);
    for (const auto& [column, value] : extra)
        row[column] = value;
    row["assetType"] = "taskplan";
    row["taskId"] = plan.at("taskId").get<std::string>();
    row["summary"] = "A plan for " + row["title"].value_or("");
    row["isFavorite"] = "false";
    row["createdAt"] = row["updatedAt"];
    shapes.upsert(userId, "Asset", row);
}

std::optional<ordered_json> readPlanRow(const ShapeLog& shapes, const std::string& userId, const std::string& taskId)
{
    const auto row = liveShapeRow(shapes, userId, "Asset", rowId(taskId), {"id", "title", "content", "data", "deletedAt"});
    // A row with a deletion date counts as no plan.
    if (!row || column(*row, "deletedAt"))
        return std::nullopt;
    ordered_json plan = parsedObject(column(*row, "data"));
    plan["taskId"] = taskId;
    // The title has its own column and was taken out of the content, so it is put back first.
    ordered_json header{{"title", column(*row, "title").value_or("")}};
    mergeMembers(header, parsedObject(column(*row, "content")));
    plan["header"] = header;
    return plan;
}

std::optional<ordered_json> editPlanRow(ShapeLog& shapes, const std::string& userId, const std::string& taskId,
                                        const ordered_json& header, const ordered_json& steps)
{
    std::optional<ordered_json> plan = readPlanRow(shapes, userId, taskId);
    if (!plan)
        return std::nullopt;
    if (header.is_object())
        mergeMembers((*plan)["header"], header);
    if (steps.is_object()) {
        // operator[] adds a null member when the plan has no step edits yet, and the check below
        // turns it into an object.
        ordered_json& stepEdits = (*plan)["stepEdits"];
        if (!stepEdits.is_object())
            stepEdits = ordered_json::object();
        for (const auto& [stepId, edits] : steps.items())
            mergeMembers(stepEdits[stepId], edits);
    }
    shapes.update(userId, "Asset", planColumns(*plan));
    return plan;
}

// An empty plan title counts as unknown and falls through to the task.
std::string planTitle(const ShapeLog& shapes, const std::string& userId, const std::string& taskId)
{
    if (const auto plan = readPlanRow(shapes, userId, taskId); plan && !(*plan)["header"].value("title", "").empty())
        return (*plan)["header"]["title"].get<std::string>();
    const auto task = liveShapeRow(shapes, userId, "Task", taskId, {"id", "name"});
    return task ? column(*task, "name").value_or("") : std::string();
}

} // namespace keldra::devserver
