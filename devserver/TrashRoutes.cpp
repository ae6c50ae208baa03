/*
 * Puts chats, tasks and assets away and brings assets back by editing columns of their shape rows;
 * a delete sets deletedAt and removes nothing. Handlers find rows under the request's user and
 * answer 404 when there is none. Archive and restore work on one asset through setDraftState, or
 * on a whole row: rowAssets gathers the assets of the task, setDraftState runs for each that
 * qualifies, and moveTask then shifts the task's status. Marking as seen and dismissing the
 * outdated mark change JSON held inside the asset and keep its other members.
 */
#include "devserver/TrashRoutes.h"

#include "devserver/AssetShapeData.h"
#include "devserver/Reply.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace keldra::devserver {

namespace {

// Deleting again keeps the first time of deletion.
Reply trash(ShapeLog& shapes, const RouteRequest& request, const std::string& table)
{
    // at() relies on the route's pattern having an {id} part, as those registered below do.
    const std::string& id = request.params.at("id");
    const std::optional<ShapeLog::Row> row = liveShapeRow(shapes, request.userId, table, id);
    if (!row)
        return errorReply(404, "Not found", "NOT_FOUND");
    const auto deletedAt = row->find("deletedAt");
    // A row may lack the column or hold it as null; both mean not deleted. Otherwise nothing is
    // written and the reply is still a success, so a client may repeat the request.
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
    // One call changes both places that hold the state, the JSON data and the draftState column,
    // so they do not drift apart. Its result tells whether the asset was found.
    const bool found = editAssetShapeData(shapes, request.userId, request.params.at("id"),
        [&](nlohmann::ordered_json& data) {
            // Archiving stores state "archived" with the time and "user". With no state the
            // outcome is erased, which does nothing if there was none, and the draftState column
            // is set to null.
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
    // Only the columns named here are asked for, so a check on another column needs it added to
    // this list.
    const std::optional<ShapeLog::Row> row = liveShapeRow(shapes, request.userId, "Asset", id, {"id", "deletedAt", "draftState"});
    if (!row || (row->count("deletedAt") && row->at("deletedAt")))
        return errorReply(404, "Not found", "NOT_FOUND");
    const std::string now = internetNow();
    const auto state = row->find("draftState");
    // Starts with the time alone; draftState joins only if it has to change, because a column
    // named here with no value is cleared.
    ShapeLog::Row changes{{"updatedAt", now}};
    // An asset that went from "outdated" to "archived" in the meantime stays archived. A null
    // state compares unequal and is left alone too.
    if (state != row->end() && state->second == "outdated")
        changes["draftState"] = std::nullopt;
    editAssetShapeData(shapes, request.userId, id,
        [&](nlohmann::ordered_json& data) {
            // The mark is only extended, never created: data without an "outdated" object stays as
            // it is, and the reply still carries the time.
            if (data.contains("outdated") && data["outdated"].is_object())
                data["outdated"]["dismissedAt"] = now;
        },
        changes);
    return jsonReply(200, nlohmann::ordered_json{{"outdated", {{"dismissedAt", now}}}});
}

// The user saw the work: its summary keeps the later of the stored and the new time.
Reply markSeen(ShapeLog& shapes, const RouteRequest& request, bool emptyReply)
{
    const std::string& id = request.params.at("id");
    const std::optional<ShapeLog::Row> row =
        liveShapeRow(shapes, request.userId, "Asset", id, {"id", "deletedAt", "workSummary"});
    if (!row || (row->count("deletedAt") && row->at("deletedAt")))
        return errorReply(404, "Not found", "NOT_FOUND");
    const auto stored = row->find("workSummary");
    // With exceptions turned off, malformed text gives a discarded value instead of throwing. That
    // is no object, so the next check swaps it for an empty one, as it does for valid JSON of
    // another type.
    nlohmann::ordered_json summary = stored != row->end() && stored->second
                                         ? nlohmann::ordered_json::parse(*stored->second, nullptr, false)
                                         : nlohmann::ordered_json::object();
    if (!summary.is_object())
        summary = nlohmann::ordered_json::object();
    // Times in one format compare as text.
    const std::string now = internetNow();
    // A missing or non-text time is replaced, and so is an earlier one. A stored time later than
    // now stays, so the mark never moves back.
    if (!summary.contains("seenAt") || !summary["seenAt"].is_string() || summary["seenAt"].get<std::string>() < now)
        summary["seenAt"] = now;
    // The whole summary is written back, with its other members as they were read. updatedAt is
    // not touched, so being seen does not count as an edit here.
    shapes.update(request.userId, "Asset", {{"id", id}, {"workSummary", summary.dump()}});
    if (emptyReply)
        return jsonReply(200, nlohmann::ordered_json::object());
    // Reports the time that was kept, which may be later than the time of this request.
    return jsonReply(200, nlohmann::ordered_json{{"seenAt", summary["seenAt"]}});
}

// The live assets of the row the asset heads: every asset of its task, else the asset alone.
std::vector<ShapeLog::Row> rowAssets(const ShapeLog& shapes, const RouteRequest& request, std::optional<std::string>& taskId)
{
    // An empty result means the asset is missing or deleted, and callers answer it with 404.
    // taskId is an output, set only when the asset belongs to a task.
    const std::optional<ShapeLog::Row> root =
        liveShapeRow(shapes, request.userId, "Asset", request.params.at("id"), {"id", "deletedAt", "draftState", "taskId"});
    if (!root || (root->count("deletedAt") && root->at("deletedAt")))
        return {};
    const auto task = root->find("taskId");
    // An empty task id counts as none. taskId then stays unset, which makes moveTask return false
    // without a lookup.
    if (task == root->end() || !task->second || task->second->empty())
        return {*root};
    taskId = task->second;
    std::vector<ShapeLog::Row> rows;
    const ShapeLog::Query query{request.userId, "Asset", std::pair{std::string("taskId"), *taskId},
                                {"id", "deletedAt", "draftState"}};
    // Deleted assets are left out, so archiving or restoring a row does not touch them.
    for (const ShapeLog::Operation& operation : shapes.read(query, -1, 100000).operations)
        if (!operation.value.count("deletedAt") || !operation.value.at("deletedAt"))
            rows.push_back(operation.value);
    return rows;
}

// Absent and null states both read as "", which equals none of the named states: such an asset can
// be archived but is not restored.
std::string draftStateOf(const ShapeLog::Row& row)
{
    const auto state = row.find("draftState");
    return state != row.end() && state->second ? *state->second : std::string();
}

// Sets the task's status when it is in one of the given ones; true when it changed.
bool moveTask(ShapeLog& shapes, const RouteRequest& request, const std::optional<std::string>& taskId,
              std::initializer_list<const char*> from, const char* to)
{
    if (!taskId)
        return false;
    // A deleted task is left alone, even when its assets are archived or restored.
    const std::optional<ShapeLog::Row> task = liveShapeRow(shapes, request.userId, "Task", *taskId, {"id", "deletedAt", "status"});
    if (!task || (task->count("deletedAt") && task->at("deletedAt")))
        return false;
    const auto status = task->find("status");
    std::string current = status != task->end() && status->second ? *status->second : std::string();
    // Stored statuses come in either letter case.
    std::transform(current.begin(), current.end(), current.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // The stored status was raised to upper case, so the entries of from must be upper case as
    // well: a stored "in_progress" matches "IN_PROGRESS". A status outside the list is kept and
    // reported as no change.
    if (std::none_of(from.begin(), from.end(), [&](const char* each) { return current == each; }))
        return false;
    shapes.update(request.userId, "Task", {{"id", *taskId}, {"status", std::string(to)}, {"updatedAt", internetNow()}});
    return true;
}

// The whole row: every asset but sent drafts and those already archived, and an open task done.
Reply archiveRow(ShapeLog& shapes, const RouteRequest& request)
{
    std::optional<std::string> taskId;
    const std::vector<ShapeLog::Row> rows = rowAssets(shapes, request, taskId);
    if (rows.empty())
        return errorReply(404, "Not found", "NOT_FOUND");
    nlohmann::ordered_json archived = nlohmann::ordered_json::array();
    for (const ShapeLog::Row& row : rows) {
        const std::string state = draftStateOf(row);
        // Sent drafts keep their state, since archiving would overwrite it. If every asset is
        // skipped, the request still succeeds with an empty list and goes on to the task.
        if (state == "archived" || state == "sent" || state == "sent_edited")
            continue;
        // setDraftState takes the asset from the id parameter, so each asset gets a copy of the
        // request with its own id. The original must stay unchanged, as moveTask still uses it.
        RouteRequest one = request;
        one.params["id"] = *row.at("id");
        setDraftState(shapes, one, "archived");
        archived.push_back(*row.at("id"));
    }
    const bool completed = moveTask(shapes, request, taskId, {"TODO", "IN_PROGRESS"}, "DONE");
    return jsonReply(200, nlohmann::ordered_json{{"archivedAssetIds", archived}, {"completedTask", completed}});
}

// The row's archived assets back, and a task closed by the archive reopened.
Reply restoreRow(ShapeLog& shapes, const RouteRequest& request)
{
    std::optional<std::string> taskId;
    const std::vector<ShapeLog::Row> rows = rowAssets(shapes, request, taskId);
    if (rows.empty())
        return errorReply(404, "Not found", "NOT_FOUND");
    nlohmann::ordered_json restored = nlohmann::ordered_json::array();
    for (const ShapeLog::Row& row : rows) {
        // Only archived assets come back; clearing the state of others would lose "sent" or
        // "outdated".
        if (draftStateOf(row) != "archived")
            continue;
        RouteRequest one = request;
        one.params["id"] = *row.at("id");
        setDraftState(shapes, one, std::nullopt);
        restored.push_back(*row.at("id"));
    }
    const bool reopened = moveTask(shapes, request, taskId, {"DONE"}, "IN_PROGRESS");
    return jsonReply(200, nlohmann::ordered_json{{"restoredAssetIds", restored}, {"reopenedTask", reopened}});
}

// The scope may come in the query or in a JSON body, and the query is looked at first. An empty or
// malformed body parses to a discarded value, which is no object, so the request then concerns the
// single asset.
bool asksForRow(const RouteRequest& request)
{
    if (request.http.get_param_value("scope") == "row")
        return true;
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(request.http.body, nullptr, false);
    return body.is_object() && body.value("scope", std::string()) == "row";
}

} // namespace

// The handlers keep a reference to the shape log, which must outlive the router's use of them.
void addTrashRoutes(Router& router, ShapeLog& shapes, bool emptySeenReplies)
{
    // The three deletes differ only in the table they name; the id comes from the path.
    router.add("DELETE", "/api/private/mobile/chat/{id}", true,
               [&shapes](const RouteRequest& request) { return trash(shapes, request, "Conversation"); });
    router.add("DELETE", "/api/private/mobile/tasks/{id}", true,
               [&shapes](const RouteRequest& request) { return trash(shapes, request, "Task"); });
    router.add("DELETE", "/api/private/mobile/assets/{id}", true,
               [&shapes](const RouteRequest& request) { return trash(shapes, request, "Asset"); });
    router.add("POST", "/api/private/mobile/assets/{id}/archive", true,
               [&shapes](const RouteRequest& request) {
                   return asksForRow(request) ? archiveRow(shapes, request) : setDraftState(shapes, request, "archived");
               });
    // The same path as archiving, with DELETE undoing what POST did, for one asset or for the row.
    router.add("DELETE", "/api/private/mobile/assets/{id}/archive", true,
               [&shapes](const RouteRequest& request) {
                   return asksForRow(request) ? restoreRow(shapes, request) : setDraftState(shapes, request, std::nullopt);
               });
    // A shipped work item marked done is put away like an archive.
    router.add("POST", "/api/private/mobile/assets/{id}/mark-done", true,
               [&shapes](const RouteRequest& request) { return setDraftState(shapes, request, "archived"); });
    // The flag is captured by value because the parameter is gone by the time a request arrives; a
    // reference would dangle.
    router.add("POST", "/api/private/mobile/assets/{id}/seen", true,
               [&shapes, emptySeenReplies](const RouteRequest& request) {
                   return markSeen(shapes, request, emptySeenReplies);
               });
    router.add("POST", "/api/private/mobile/assets/{id}/outdated/dismiss", true,
               [&shapes](const RouteRequest& request) { return dismissOutdated(shapes, request); });
}

} // namespace keldra::devserver
