#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One document found by the backend's document search. Strict: a missing required member or a
// mistyped member fails the item, and with it the whole reply.
struct DesignSearchItem {
    QString id;
    QString title;
    QString assetType;
    QString state;
    std::optional<QString> path;
    QString passage;
    QString match;
    std::optional<std::vector<QString>> matchedBy;
    std::optional<QString> threadSubject;
    Timestamp updatedAt;

    bool operator==(const DesignSearchItem&) const = default;
};

void from_json(const json::Json& j, DesignSearchItem& item);

} // namespace keldra
