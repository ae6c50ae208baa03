/*
 * Handles the request that edits a task. updateTask parses the body, has changedColumns translate
 * it into shape columns through the taskFields table, confirms the task exists and writes the
 * changes to the "Task" row.
 */
#include "devserver/TaskRoutes.h"

#include "devserver/AssetShapeData.h"
#include "devserver/Reply.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// Maps a body key to its column; clearable says whether null is accepted and stored as NULL.
struct TaskField {
    const char* key;
    const char* column;
    bool clearable;
};

constexpr TaskField taskFields[] = {
    {"title", "name", false},
    {"status", "status", false},
    {"priority", "priority", true},
    {"dueDate", "dueDate", true},
};

// The columns the body changes, or none when a field has the wrong type.
std::optional<ShapeLog::Row> changedColumns(const ordered_json& body)
{
    // The loop walks the table, not the body, so unknown keys are ignored and an empty object
    // yields an empty, valid change set.
    ShapeLog::Row changes;
    for (const TaskField& field : taskFields) {
        const auto value = body.find(field.key);
        if (value == body.end())
            continue;
        if (value->is_string())
            changes[field.column] = value->get<std::string>();
        else if (value->is_null() && field.clearable)
            changes[field.column] = std::nullopt;
        else
            return std::nullopt;
    }
    return changes;
}

Reply updateTask(ShapeLog& shapes, const RouteRequest& request)
{
    const std::string& id = request.params.at("id");
    const ordered_json body = ordered_json::parse(request.http.body, nullptr, false);
    if (!body.is_object())
        return errorReply(400, "Body must be a JSON object", "BAD_REQUEST");
    std::optional<ShapeLog::Row> changes = changedColumns(body);
    if (!changes)
        return errorReply(400, "Invalid task field", "BAD_REQUEST");
    // A task whose row has a deletion date answers 404, like a missing one.
    const std::optional<ShapeLog::Row> row = liveShapeRow(shapes, request.userId, "Task", id, {"id", "deletedAt"});
    if (!row || (row->count("deletedAt") && row->at("deletedAt")))
        return errorReply(404, "Not found", "NOT_FOUND");
    // One time value serves both the row and the reply, so the client sees the date that was
    // stored.
    const std::string now = internetNow();
    (*changes)["id"] = id;
    (*changes)["updatedAt"] = now;
    shapes.update(request.userId, "Task", *changes);
    return jsonReply(200, ordered_json{{"success", true}, {"updatedAt", now}});
}

} // namespace

void addTaskRoutes(Router& router, ShapeLog& shapes)
{
    router.add("PUT", "/api/private/mobile/tasks/{id}", true,
               [&shapes](const RouteRequest& request) { return updateTask(shapes, request); });
}

} // namespace keldra::devserver
