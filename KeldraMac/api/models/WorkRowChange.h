#pragma once

#include "core/JsonFwd.h"

#include <QStringList>

namespace keldra {

// The body of a whole row's archive: {"scope":"row"}.
struct WorkRowScope {
    QString scope = QStringLiteral("row");
};

void to_json(json::Json& j, const WorkRowScope& body);

// What a row archive changed. Each member is forgiving: missing, null or mistyped reads as empty
// or false; only a reply that is not an object fails.
struct WorkRowArchived {
    QStringList archivedAssetIds;
    bool completedTask = false;

    bool operator==(const WorkRowArchived&) const = default;
};

void from_json(const json::Json& j, WorkRowArchived& reply);

// What a row restore brought back, read as forgivingly.
struct WorkRowRestored {
    QStringList restoredAssetIds;
    bool reopenedTask = false;

    bool operator==(const WorkRowRestored&) const = default;
};

void from_json(const json::Json& j, WorkRowRestored& reply);

} // namespace keldra
