#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// Where a draft sits in its Thread's lists, from the row's draftState: "sent" and "sent_edited"
// are sent, "archived" is archived, anything else (none included) is active.
enum class DraftListState { active, sent, archived };

// A draft document made for an action, as the local asset table holds it.
struct ActionDraft {
    QString id;
    QString title;
    QString assetType;
    std::optional<Timestamp> updatedAt;
    std::optional<QString> taskId;
    DraftListState listState = DraftListState::active;
    // Edited in Gmail after it was sent ("sent_edited").
    bool editedInGmail = false;
    // The action changed since the draft was written ("outdated").
    bool mayBeOutOfDate = false;

    static DraftListState listStateFor(const std::optional<QString>& draftState);

    bool operator==(const ActionDraft&) const = default;
};

} // namespace keldra
