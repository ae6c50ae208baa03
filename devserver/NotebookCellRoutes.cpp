/*
 * Answers the POST routes that edit a notebook's cells and restart its build, and exports a code
 * cell's result. A cell request runs its ops on a copy of the stored rows and writes the changed
 * rows once, after the last op has succeeded. The build restart goes to the asset row instead and
 * rewrites one member of its work summary. The export shares no state with the other two: it
 * stores an object under a new id and replies with a signed address for it.
 */
#include "devserver/NotebookCellRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/NotebookCellOps.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/StorageRoutes.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr const char* exportedResultText = "month,sales,region\n2024-01-01,1200.5,north\n2024-02-01,980,south\n"
                                           "2024-03-01,,east\n2024-04-01,1430,north\n";

// A const find inserts nothing and gives end() for an absent key, so an absent member and one of
// another type both answer false.
bool isStringMember(const ordered_json& object, const char* key)
{
    const auto member = object.find(key);
    return member != object.end() && member->is_string();
}

Reply applyCellOps(NotebookShapeRows& rows, std::mutex& writing, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !body->contains("ops") || !(*body)["ops"].is_array())
        return badRequest();
    // The notebook's cells are read, changed and written as one step, so that two requests never
    // both pass the revision check of one cell.
    const std::lock_guard lock(writing);
    const std::string assetId = request.params.at("id");
    // The time is taken once, so all ops of a request work with the same one.
    NotebookCellOps ops(rows.rows(request.userId, "NotebookCell", assetId), assetId, request.userId, internetNow());
    ordered_json written = ordered_json::array();
    for (const ordered_json& op : (*body)["ops"]) {
        std::string id;
        // Returning here skips writeCells, so what earlier ops of this request changed is dropped
        // together with the copy.
        if (const auto failure = ops.apply(op, id))
            return errorReply(failure->status, failure->message, failure->code);
        // One entry per op, in request order: two updates of one cell list its id twice.
        written.push_back({{"id", id}});
    }
    rows.writeCells(request.userId, ops.changedRows());
    return jsonReply(200, ordered_json{{"written", written}});
}

// Asks for the notebook's build again: its work summary's build waits from now on.
Reply startBuildAgain(ShapeLog& shapes, const RouteRequest& request)
{
    const std::string assetId = request.params.at("id");
    const ShapeLog::Page page =
        shapes.read(ShapeLog::Query{request.userId, "Asset", std::make_pair(std::string("id"), assetId), {}}, -1, 1);
    if (page.operations.empty())
        return notFound();
    const ShapeLog::Row& asset = page.operations.front().value;
    const auto stored = asset.find("workSummary");
    // Parsing with exceptions off turns broken text into a discarded value, which is no object;
    // the check below then starts from an empty summary, as for an absent or null column.
    ordered_json summary = stored != asset.end() && stored->second ? ordered_json::parse(*stored->second, nullptr, false)
                                                                   : ordered_json::object();
    if (!summary.is_object())
        summary = ordered_json::object();
    // Replaces this member alone: {"a": 1, "notebookBuild": {"state": "done"}} keeps "a" and gets
    // a new "notebookBuild".
    summary["notebookBuild"] = {{"state", "waiting"}, {"at", internetNow()}};
    shapes.update(request.userId, "Asset", {{"id", assetId}, {"workSummary", summary.dump()}});
    return jsonReply(200, ordered_json::object());
}

} // namespace

void addNotebookCellRoutes(Router& router, NotebookShapeRows& rows, ShapeLog& shapes)
{
    // The handler runs long after this function has returned, so the lambda shares ownership of
    // the mutex. The rows and shapes are captured by reference and must outlive the router's
    // handlers.
    auto writing = std::make_shared<std::mutex>();
    router.add("POST", "/api/private/mobile/notebooks/{id}/cells", true,
        [&rows, writing](const RouteRequest& request) { return applyCellOps(rows, *writing, request); });
    router.add("POST", "/api/private/mobile/notebooks/{id}/build/again", true,
        [&shapes](const RouteRequest& request) { return startBuildAgain(shapes, request); });
}

Reply exportCellResult(Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !isStringMember(*body, "executionId") || !isStringMember(*body, "ref")
        || !isStringMember(*body, "format"))
        return badRequest();
    const std::string format = (*body)["format"].get<std::string>();
    // Checked before the format becomes the file ending in the object path and picks the content
    // type.
    if (format != "csv" && format != "parquet")
        return badRequest();
    // A new id per export keeps one export from overwriting another.
    const std::string objectPath = "result-exports/" + crypto::newId("exp_") + "/result." + format;
    store.putObject(objectPath, format == "csv" ? "text/csv" : "application/vnd.apache.parquet", exportedResultText);
    return jsonReply(200, ordered_json{{"url", storageOrigin(request) + signer.signedReadTarget(objectPath)}});
}

} // namespace keldra::devserver
