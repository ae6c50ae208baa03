#include "devserver/TrashRoutes.h"

#include "devserver/AssetShapeData.h"
#include "devserver/Reply.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

// Deleting again keeps the first time of deletion.
Reply trash(ShapeLog& shapes, const RouteRequest& request, const std::string& table)
{
    const std::string& id = request.params.at("id");
    const std::optional<ShapeLog::Row> row = liveShapeRow(shapes, request.userId, table, id);
    if (!row)
        return errorReply(404, "Not found", "NOT_FOUND");
    const auto deletedAt = row->find("deletedAt");
    if (deletedAt == row->end() || !deletedAt->second) {
        const std::string now = internetNow();
        shapes.upsert(request.userId, table, {{"id", id}, {"deletedAt", now}, {"updatedAt", now}});
    }
    return jsonReply(200, nlohmann::ordered_json{{"success", true}});
}

// A draft's state as the Thread's draft list reads it, and its outcome as the document reads it;
// none puts an archived draft back.
Reply setDraftState(ShapeLog& shapes, const RouteRequest& request, const std::optional<std::string>& state)
{
    const std::string now = internetNow();
    const bool found = editAssetShapeData(shapes, request.userId, request.params.at("id"),
        [&](nlohmann::ordered_json& data) {
            if (state)
                data["draftOutcome"] = {{"state", *state}, {"at", now}, {"by", "user"}};
            else
                data.erase("draftOutcome");
        },
        {{"draftState", state}, {"updatedAt", now}});
    return found ? jsonReply(200, nlohmann::ordered_json::object()) : errorReply(404, "Not found", "NOT_FOUND");
}

// Clears the out-of-date mark; a draft no longer marked keeps its state.
Reply dismissOutdated(ShapeLog& shapes, const RouteRequest& request)
{
    const std::string& id = request.params.at("id");
    const std::optional<ShapeLog::Row> row = liveShapeRow(shapes, request.userId, "Asset", id, {"id", "deletedAt", "draftState"});
    if (!row || (row->count("deletedAt") && row->at("deletedAt")))
        return errorReply(404, "Not found", "NOT_FOUND");
    const std::string now = internetNow();
    const auto state = row->find("draftState");
    ShapeLog::Row changes{{"updatedAt", now}};
    if (state != row->end() && state->second == "outdated")
        changes["draftState"] = std::nullopt;
    editAssetShapeData(shapes, request.userId, id,
        [&](nlohmann::ordered_json& data) {
            if (data.contains("outdated") && data["outdated"].is_object())
                data["outdated"]["dismissedAt"] = now;
        },
        changes);
    return jsonReply(200, nlohmann::ordered_json{{"outdated", {{"dismissedAt", now}}}});
}

// The user saw the work: its summary keeps the later of the stored and the new time.
Reply markSeen(ShapeLog& shapes, const RouteRequest& request)
{
    const std::string& id = request.params.at("id");
    const std::optional<ShapeLog::Row> row =
        liveShapeRow(shapes, request.userId, "Asset", id, {"id", "deletedAt", "workSummary"});
    if (!row || (row->count("deletedAt") && row->at("deletedAt")))
        return errorReply(404, "Not found", "NOT_FOUND");
    const auto stored = row->find("workSummary");
    nlohmann::ordered_json summary = stored != row->end() && stored->second
                                         ? nlohmann::ordered_json::parse(*stored->second, nullptr, false)
                                         : nlohmann::ordered_json::object();
    if (!summary.is_object())
        summary = nlohmann::ordered_json::object();
    // Times in one format compare as text.
    const std::string now = internetNow();
    if (!summary.contains("seenAt") || !summary["seenAt"].is_string() || summary["seenAt"].get<std::string>() < now)
        summary["seenAt"] = now;
    shapes.update(request.userId, "Asset", {{"id", id}, {"workSummary", summary.dump()}});
    return jsonReply(200, nlohmann::ordered_json{{"success", true}, {"seenAt", summary["seenAt"]}});
}

} // namespace

void addTrashRoutes(Router& router, ShapeLog& shapes)
{
    router.add("DELETE", "/api/private/mobile/chat/{id}", true,
               [&shapes](const RouteRequest& request) { return trash(shapes, request, "Conversation"); });
    router.add("DELETE", "/api/private/mobile/tasks/{id}", true,
               [&shapes](const RouteRequest& request) { return trash(shapes, request, "Task"); });
    router.add("DELETE", "/api/private/mobile/assets/{id}", true,
               [&shapes](const RouteRequest& request) { return trash(shapes, request, "Asset"); });
    router.add("POST", "/api/private/mobile/assets/{id}/archive", true,
               [&shapes](const RouteRequest& request) { return setDraftState(shapes, request, "archived"); });
    router.add("DELETE", "/api/private/mobile/assets/{id}/archive", true,
               [&shapes](const RouteRequest& request) { return setDraftState(shapes, request, std::nullopt); });
    router.add("POST", "/api/private/mobile/assets/{id}/seen", true,
               [&shapes](const RouteRequest& request) { return markSeen(shapes, request); });
    router.add("POST", "/api/private/mobile/assets/{id}/outdated/dismiss", true,
               [&shapes](const RouteRequest& request) { return dismissOutdated(shapes, request); });
}

} // namespace keldra::devserver
