#include "devserver/TrashRoutes.h"

#include "devserver/Reply.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

// The user's row of the table with this id; none when there is no such row.
std::optional<ShapeLog::Row> liveRow(const ShapeLog& shapes, const std::string& userId, const std::string& table,
                                     const std::string& id)
{
    const ShapeLog::Page page = shapes.read({userId, table, std::pair{std::string("id"), id}, {"id", "deletedAt"}}, -1, 1);
    if (page.operations.empty())
        return std::nullopt;
    return page.operations.front().value;
}

// Deleting again keeps the first time of deletion.
Reply trash(ShapeLog& shapes, const RouteRequest& request, const std::string& table)
{
    const std::string& id = request.params.at("id");
    const std::optional<ShapeLog::Row> row = liveRow(shapes, request.userId, table, id);
    if (!row)
        return errorReply(404, "Not found", "NOT_FOUND");
    const auto deletedAt = row->find("deletedAt");
    if (deletedAt == row->end() || !deletedAt->second) {
        const std::string now = internetNow();
        shapes.upsert(request.userId, table, {{"id", id}, {"deletedAt", now}, {"updatedAt", now}});
    }
    return jsonReply(200, nlohmann::ordered_json{{"success", true}});
}

} // namespace

void addTrashRoutes(Router& router, ShapeLog& shapes)
{
    router.add("DELETE", "/api/private/mobile/chat/{id}", true,
               [&shapes](const RouteRequest& request) { return trash(shapes, request, "Conversation"); });
    router.add("DELETE", "/api/private/mobile/tasks/{id}", true,
               [&shapes](const RouteRequest& request) { return trash(shapes, request, "Task"); });
}

} // namespace keldra::devserver
