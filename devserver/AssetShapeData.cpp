/*
 * Reads one shape row by its id and treats the JSON text in an asset's "data" column as an object.
 * An edit reads that object, lets the caller change it and writes it back whole.
 */
#include "devserver/AssetShapeData.h"

#include <nlohmann/json.hpp>

namespace keldra::devserver {

std::optional<ShapeLog::Row> liveShapeRow(const ShapeLog& shapes, const std::string& userId, const std::string& table,
    const std::string& id, std::vector<std::string> columns)
{
    const ShapeLog::Page page = shapes.read({userId, table, std::pair{std::string("id"), id}, std::move(columns)}, -1, 1);
    if (page.operations.empty())
        return std::nullopt;
    return page.operations.front().value;
}

std::optional<nlohmann::ordered_json> assetShapeData(const ShapeLog& shapes, const std::string& userId, const std::string& id)
{
    const auto row = liveShapeRow(shapes, userId, "Asset", id, {"id", "data"});
    if (!row)
        return std::nullopt;
    const auto stored = row->find("data");
    // Text that is not valid JSON parses to a discarded value, which the return below turns into
    // an empty object.
    nlohmann::ordered_json data = stored != row->end() && stored->second
        ? nlohmann::ordered_json::parse(*stored->second, nullptr, false)
        : nlohmann::ordered_json::object();
    return data.is_object() ? data : nlohmann::ordered_json::object();
}

bool editAssetShapeData(ShapeLog& shapes, const std::string& userId, const std::string& id,
    const std::function<void(nlohmann::ordered_json&)>& edit, ShapeLog::Row changes)
{
    const auto row = liveShapeRow(shapes, userId, "Asset", id, {"id", "deletedAt"});
    // A deletedAt entry without a value means the row is live; count() guards at(), which throws
    // on a missing key.
    if (!row || (row->count("deletedAt") && row->at("deletedAt")))
        return false;
    nlohmann::ordered_json data = assetShapeData(shapes, userId, id).value_or(nlohmann::ordered_json::object());
    edit(data);
    // Set after the caller's changes, so these two win over entries of the same name.
    changes["id"] = id;
    changes["data"] = data.dump();
    shapes.upsert(userId, "Asset", changes);
    return true;
}

} // namespace keldra::devserver
