/*
 * Builds the bodies for cell operations, restores and runs, and reads back the ids that were
 * written. Most members are put one at a time so that absent optionals leave no key.
 */
#include "api/models/CellOpRequest.h"

#include "core/JsonCoder.h"

#include <limits>

namespace keldra {

qint64 nextRevision(qint64 revision)
{
    // Revision 7 gives 8; at the largest qint64, adding 1 would be signed overflow, which is
    // undefined.
    return revision == std::numeric_limits<qint64>::max() ? revision : revision + 1;
}

void to_json(json::Json& j, const CellOpRequest& request)
{
    j = json::Json::object();
    json::put(j, "op", request.op);
    json::put(j, "id", request.id);
    json::put(j, "revision", request.revision);
    // Three outcomes are possible: no key, null, or the id of a cell.
    json::put(j, "afterId", request.afterId);
    json::put(j, "kind", request.kind);
    json::put(j, "source", request.source);
    // The outer level decides whether "metadata" exists at all; the inner one is encoded below as
    // a string or null.
    if (request.collapsed) {
        // A fold cleared is sent as null, not left out.
        json::Json metadata = json::Json::object();
        json::JsonCoder<std::optional<QString>>::encode(metadata["collapsed"], *request.collapsed);
        j["metadata"] = std::move(metadata);
    }
}

void to_json(json::Json& j, const CellOpsBody& body)
{
    j = json::Json::object();
    json::put(j, "ops", body.ops);
}

void to_json(json::Json& j, const RestoreOp& op)
{
    // All three members are plain values, so a restore always carries its revision, even when that
    // is 0.
    j = json::Json{{"op", op.op.toStdString()}, {"id", op.id.toStdString()}, {"revision", op.revision}};
}

void to_json(json::Json& j, const OpsBody& body)
{
    j = json::Json::object();
    json::put(j, "ops", body.ops);
}

void to_json(json::Json& j, const RunBody& body)
{
    j = json::Json::object();
    json::put(j, "kind", body.kind);
    // Starts as an array because a default Json is null: a run without cells has to send [].
    json::Json ids = json::Json::array();
    for (const QString& id : body.cellIds)
        ids.push_back(id.toStdString());
    j["cellIds"] = std::move(ids);
}

void from_json(const json::Json& j, CellOpsResponse::Written& written)
{
    written.id = json::required<QString>(j, "id");
}

void from_json(const json::Json& j, CellOpsResponse& response)
{
    response.written = json::required<std::vector<CellOpsResponse::Written>>(j, "written");
}

} // namespace keldra
