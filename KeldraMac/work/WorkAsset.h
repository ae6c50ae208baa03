#pragma once

#include "api/models/PacketRowSummary.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One asset as the work list reads it. The status columns (draft state, summaries, progress,
// favourite, dates) join it with the work list.
struct WorkAsset {
    QString id;
    // The kind as stored; compared with the kind table after lower-casing.
    QString assetType;
    // May be empty.
    QString title;
    std::optional<QString> taskId;
    // The plan step the document was made for.
    std::optional<QString> actionId;
    // For task plans: the ids of the plan's steps, in plan order.
    std::optional<std::vector<QString>> planStepIds;
    // "archived", "sent", "sent_edited" and others; none for a draft never sent.
    std::optional<QString> draftState;
    std::optional<PacketRowSummary> packetSummary;
    std::optional<Timestamp> updatedAt;

    bool operator==(const WorkAsset&) const = default;
};

} // namespace keldra
