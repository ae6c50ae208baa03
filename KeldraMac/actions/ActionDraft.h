#pragma once

#include "api/models/PacketRowSummary.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// Where a draft sits in its Thread's lists, from the row's draftState: "sent" and "sent_edited"
// are sent, "archived" is archived, anything else (none and "outdated" included) is active.
enum class DraftListState { active, sent, archived };

// "active", "sent" or "archived".
QString draftListStateName(DraftListState state);

// A document written for an action, as the local asset table holds it.
struct ActionDraft {
    QString id;
    // The row's conversation, or the asset id when it has none.
    QString conversationId;
    QString assetType;
    QString title;
    Timestamp updatedAt;
    std::optional<QString> taskId;
    std::optional<QString> threadId;
    std::optional<QString> actionId;
    DraftListState listState = DraftListState::active;
    bool editedInGmail = false;
    bool mayBeOutOfDate = false;
    std::optional<Timestamp> createdAt;
    std::optional<PacketRowSummary> packetSummary;

    static DraftListState listStateFor(const std::optional<QString>& draftState);

    bool operator==(const ActionDraft&) const = default;
};

} // namespace keldra
