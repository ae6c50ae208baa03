#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// One recently opened item of the bootstrap reply; identified by its id. Strict and unreported: a
// missing type or id, or any mistyped value, fails the item.
struct RecentItem {
    // The kind of the item as the server names it.
    QString type;
    QString id;
    std::optional<QString> title;
    std::optional<QString> snippet;
    std::optional<qint64> messageCount;
    bool isFavorite = false;
    std::optional<Timestamp> updatedAt;

    bool operator==(const RecentItem&) const = default;
};

void from_json(const json::Json& j, RecentItem& item);

} // namespace keldra
