#pragma once

#include "devserver/ShapeLog.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

// The user's row of the table with this id, with the columns asked; none when there is no such row.
std::optional<ShapeLog::Row> liveShapeRow(const ShapeLog& shapes, const std::string& userId, const std::string& table,
    const std::string& id, std::vector<std::string> columns = {"id", "deletedAt"});

// The "data" object of the user's asset row; an empty object when it holds none, none when there
// is no such row.
std::optional<nlohmann::ordered_json> assetShapeData(const ShapeLog& shapes, const std::string& userId, const std::string& id);

// Changes the members of a live asset row's "data" in place (an object when it held none), with
// the other columns given; false when the row is missing or deleted.
bool editAssetShapeData(ShapeLog& shapes, const std::string& userId, const std::string& id,
    const std::function<void(nlohmann::ordered_json&)>& edit, ShapeLog::Row changes);

} // namespace keldra::devserver
