#pragma once

#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

// One request's cell operations applied to a copy of a notebook's cells: all of them or none.
// Update, delete, move and restore name the stored revision; another revision is a conflict, and
// they raise it. An op on a cell the notebook does not hold is answered and writes nothing.
class NotebookCellOps {
public:
    struct Failure {
        int status;
        std::string message;
        std::string code;
    };

    NotebookCellOps(std::vector<ShapeLog::Row> cells, std::string assetId, std::string userId, std::string now);

    // The written id, or why the whole request fails.
    std::optional<Failure> apply(const nlohmann::ordered_json& op, std::string& writtenId);
    // The rows the operations changed, to be written in one transaction.
    std::vector<ShapeLog::Row> changedRows() const;

private:
    std::optional<Failure> insert(const nlohmann::ordered_json& op, std::string& writtenId);
    std::optional<Failure> change(const std::string& name, const nlohmann::ordered_json& op, ShapeLog::Row& cell);
    std::optional<Failure> view(const nlohmann::ordered_json& op, ShapeLog::Row& cell);
    // The key that puts a cell after `afterId` (none: at the top), leaving `movingId` out.
    std::string keyAfter(const std::optional<std::string>& afterId, const std::string& movingId) const;
    // The cells not deleted, by order key, without `leftOut`.
    std::vector<const ShapeLog::Row*> liveCells(const std::string& leftOut) const;
    std::optional<std::string> lastCellId() const;
    ShapeLog::Row* find(const std::string& id);
    void stamp(ShapeLog::Row& cell);

    std::vector<ShapeLog::Row> cells_;
    std::string assetId_;
    std::string userId_;
    std::string now_;
    std::vector<std::string> changed_;
};

} // namespace keldra::devserver
