#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// One of the user's workspaces. Only "id" is required; every other member falls back to its
// default with a report.
struct WorkspaceItem {
    QString id;
    QString name;
    bool isFavorite = false;
    std::optional<QString> color;
    std::optional<QString> icon;
    Timestamp createdAt;
    Timestamp updatedAt;

    bool operator==(const WorkspaceItem&) const = default;
};

void from_json(const json::Json& j, WorkspaceItem& workspace);

} // namespace keldra
