#pragma once

#include "api/models/PacketRowSummary.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// Which list a draft belongs to, from its row's "draftState".
enum class DraftListState { active, sent, archived };

namespace draft_list_state {

// "sent" and "sent_edited" are sent, "archived" archived; anything else (none, "outdated") active.
DraftListState fromDraftState(const std::optional<QString>& draftState);

} // namespace draft_list_state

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

    bool operator==(const ActionDraft&) const = default;
};

} // namespace keldra
