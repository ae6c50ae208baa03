#include "devserver/NotebookCellRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/StorageRoutes.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr std::array<std::string_view, 6> cellOpNames{"insert", "update", "delete", "move", "view", "restore"};

constexpr const char* exportedResultText = "month,sales,region\n2024-01-01,1200.5,north\n2024-02-01,980,south\n"
                                           "2024-03-01,,east\n2024-04-01,1430,north\n";

bool isStringMember(const ordered_json& object, const char* key)
{
    const auto member = object.find(key);
    return member != object.end() && member->is_string();
}

// Whether the op is one the backend takes: a known name, and an id for everything but an insert.
bool isCellOp(const ordered_json& op)
{
    if (!op.is_object() || !isStringMember(op, "op"))
        return false;
    const std::string name = op["op"].get<std::string>();
    if (std::find(cellOpNames.begin(), cellOpNames.end(), name) == cellOpNames.end())
        return false;
    return name == "insert" || (isStringMember(op, "id") && !op["id"].get<std::string>().empty());
}

std::optional<ShapeLog::Row> storedCell(const std::vector<ShapeLog::Row>& cells, const std::string& id)
{
    for (const ShapeLog::Row& cell : cells) {
        const auto found = cell.find("id");
        if (found != cell.end() && found->second == id)
            return cell;
    }
    return std::nullopt;
}

std::int64_t storedRevision(const ShapeLog::Row& cell)
{
    const auto found = cell.find("revision");
    return found == cell.end() || !found->second ? 1 : std::stoll(*found->second);
}

// An update, delete or move based on another revision than the stored cell's.
bool isOutdated(const ordered_json& op, const std::vector<ShapeLog::Row>& cells)
{
    const std::string name = op["op"].get<std::string>();
    if ((name != "update" && name != "delete" && name != "move") || !op.contains("revision")
        || !op["revision"].is_number_integer())
        return false;
    const std::optional<ShapeLog::Row> cell = storedCell(cells, op["id"].get<std::string>());
    return cell && storedRevision(*cell) != op["revision"].get<std::int64_t>();
}

std::optional<std::string> afterIdOf(const ordered_json& op)
{
    return op.contains("afterId") && op["afterId"].is_string() ? std::optional(op["afterId"].get<std::string>())
                                                                 : std::nullopt;
}

// Writes one op to the cell rows; answers the written id.
std::string applyCellOp(NotebookShapeRows& rows, const RouteRequest& request, const ordered_json& op)
{
    const std::string& userId = request.userId;
    const std::string assetId = request.params.at("id");
    const std::string name = op["op"].get<std::string>();
    if (name == "insert")
        return rows.insertCell(userId, assetId, afterIdOf(op), !op.contains("afterId"),
                               isStringMember(op, "kind") ? op["kind"].get<std::string>() : "python",
                               isStringMember(op, "source") ? op["source"].get<std::string>() : "");
    const std::string id = op["id"].get<std::string>();
    const std::optional<ShapeLog::Row> cell = storedCell(rows.rows(userId, "NotebookCell", assetId), id);
    if (!cell)
        return id;
    if (name == "update")
        rows.changeCell(userId, id, {{"source", isStringMember(op, "source") ? op["source"].get<std::string>() : ""},
                                     {"revision", std::to_string(storedRevision(*cell) + 1)}});
    else if (name == "delete")
        rows.changeCell(userId, id, {{"deletedAt", internetNow()}});
    else if (name == "restore")
        rows.changeCell(userId, id, {{"deletedAt", std::nullopt}});
    else if (name == "move")
        rows.changeCell(userId, id, {{"orderKey", rows.orderKeyAfter(userId, assetId, afterIdOf(op), id)}});
    else if (name == "view") {
        const auto metadata = op.find("metadata");
        const bool folds = metadata != op.end() && metadata->is_object() && metadata->contains("collapsed")
                           && (*metadata)["collapsed"].is_string();
        rows.changeCell(userId, id,
                        {{"metadata", folds ? std::optional(ordered_json{{"collapsed", (*metadata)["collapsed"]}}.dump())
                                            : std::nullopt}});
    }
    return id;
}

Reply applyCellOps(NotebookShapeRows& rows, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !body->contains("ops") || !(*body)["ops"].is_array())
        return badRequest();
    const std::vector<ShapeLog::Row> cells = rows.rows(request.userId, "NotebookCell", request.params.at("id"));
    for (const ordered_json& op : (*body)["ops"]) {
        if (!isCellOp(op))
            return badRequest();
        if (isOutdated(op, cells))
            return errorReply(409, "The cell has changed since.", "conflict");
    }
    ordered_json written = ordered_json::array();
    for (const ordered_json& op : (*body)["ops"])
        written.push_back({{"id", applyCellOp(rows, request, op)}});
    return jsonReply(200, ordered_json{{"written", written}});
}

} // namespace

void addNotebookCellRoutes(Router& router, NotebookShapeRows& rows)
{
    router.add("POST", "/api/private/mobile/notebooks/{id}/cells", true,
        [&rows](const RouteRequest& request) { return applyCellOps(rows, request); });
}

void seedNotebookCells(ShapeLog& shapes, const std::string& userId, const std::string& assetId)
{
    const std::string now = internetNow();
    shapes.upsert(userId, "NotebookCell",
                  {{"id", crypto::newId("cell_")}, {"assetId", assetId}, {"orderKey", "a0"}, {"kind", "python"},
                   {"language", "python"}, {"executable", "true"}, {"source", ""}, {"revision", "1"},
                   {"updatedBy", userId}, {"createdAt", now}, {"updatedAt", now}, {"deletedAt", std::nullopt}});
}

Reply exportCellResult(Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !isStringMember(*body, "executionId") || !isStringMember(*body, "ref")
        || !isStringMember(*body, "format"))
        return badRequest();
    const std::string format = (*body)["format"].get<std::string>();
    if (format != "csv" && format != "parquet")
        return badRequest();
    const std::string objectPath = "result-exports/" + crypto::newId("exp_") + "/result." + format;
    store.putObject(objectPath, format == "csv" ? "text/csv" : "application/vnd.apache.parquet", exportedResultText);
    return jsonReply(200, ordered_json{{"url", storageOrigin(request) + signer.signedReadTarget(objectPath)}});
}

} // namespace keldra::devserver
