#include "devserver/NotebookCellRoutes.h"

#include "devserver/Crypto.h"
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

// The written id of one op; none when the op is not one the backend takes.
std::optional<std::string> writtenCellId(const ordered_json& op)
{
    if (!op.is_object() || !isStringMember(op, "op"))
        return std::nullopt;
    const std::string name = op["op"].get<std::string>();
    if (std::find(cellOpNames.begin(), cellOpNames.end(), name) == cellOpNames.end())
        return std::nullopt;
    if (name == "insert")
        return crypto::newId("cell_");
    if (!isStringMember(op, "id") || op["id"].get<std::string>().empty())
        return std::nullopt;
    return op["id"].get<std::string>();
}

Reply applyCellOps(const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !body->contains("ops") || !(*body)["ops"].is_array())
        return badRequest();
    ordered_json written = ordered_json::array();
    for (const ordered_json& op : (*body)["ops"]) {
        const std::optional<std::string> id = writtenCellId(op);
        if (!id)
            return badRequest();
        written.push_back({{"id", *id}});
    }
    return jsonReply(200, ordered_json{{"written", written}});
}

} // namespace

void addNotebookCellRoutes(Router& router)
{
    router.add("POST", "/api/private/mobile/notebooks/{id}/cells", true,
        [](const RouteRequest& request) { return applyCellOps(request); });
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
