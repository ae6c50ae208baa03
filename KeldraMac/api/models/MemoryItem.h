#pragma once

#include "MacMultiSelectable.h"
#include "MemoryType.h"
#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One memory as the memories list and search replies carry it; identified by its id.
struct MemoryItem {
    QString id;
    MemoryType type = MemoryType::meeting;
    QString title;
    QString snippet;
    Timestamp updatedAt;
    std::optional<qint64> durationSeconds;
    std::optional<qint64> actionItemCount;
    std::optional<qint64> highlightCount;
    std::optional<std::vector<QString>> tags;
    bool isRead = true;
    bool isFavorite = false;
    std::optional<QString> workspaceId;
    std::optional<QString> status;
    // The context-pack identifier the memory was captured with, "text-note" for instance.
    std::optional<QString> captureType;
};

static_assert(MacMultiSelectable<MemoryItem>);

// Strict: fails on a missing or mistyped id, title, snippet or updatedAt, on any mistyped optional
// member, and on a missing type unless the memory is a text note.
void from_json(const json::Json& j, MemoryItem& item);
// Every member in field order; absent optionals are left out, type, isRead and isFavorite never.
void to_json(json::Json& j, const MemoryItem& item);

} // namespace keldra
