/*
 * Holds one conversation list entry, compared member by member and decoded from the backend's
 * JSON.
 */
#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// One conversation in a list.
struct ConversationSummary {
    QString id;
    QString name;
    QString lastMessage;
    Timestamp updatedAt{};
    // Empty when the entry names no asset.
    std::optional<QString> assetId;

    bool operator==(const ConversationSummary&) const = default;
};

void from_json(const json::Json& j, ConversationSummary& summary);

} // namespace keldra
