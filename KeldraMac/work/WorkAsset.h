#pragma once

#include "api/models/PacketRowSummary.h"
#include "api/models/WorkSummary.h"
#include "core/HeapOptional.h"
#include "core/Timestamp.h"
#include "work/WorkRecordProgress.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One asset row as the work list reads it.
struct WorkAsset {
    QString id;
    // The kind as stored; compared with the kind table after lower-casing.
    QString assetType;
    // May be empty.
    QString title;
    std::optional<QString> taskId;
    // The plan step the document was made for.
    std::optional<QString> actionId;
    std::optional<QString> threadId;
    // "archived", "sent", "sent_edited" and others; none for a draft never sent.
    std::optional<QString> draftState;
    // Rarely set and large, so held apart: the list reads thousands of these at each change.
    HeapOptional<PacketRowSummary> packetSummary;
    HeapOptional<WorkSummary> workSummary;
    std::optional<QString> processingStatus;
    HeapOptional<WorkRecordProgress> progress;
    // The distant past when the column is missing or unreadable.
    Timestamp updatedAt = Timestamp::min();
    bool isFavorite = false;
    // For task plans: the number of steps, and the ids of those that have one, in plan order.
    std::optional<qint64> planStepCount;
    std::optional<std::vector<QString>> planStepIds;

    bool operator==(const WorkAsset&) const = default;

    // The title, or "Untitled" and the kind's label when it is empty.
    QString displayTitle() const;
    // "Plan" for a plan, else the kind's short name, else "Document".
    QString kindLabel() const;
    bool isArchived() const;
    bool isSent() const;
    // Needs nothing more from the user.
    bool isSettled() const { return isArchived() || isSent(); }
    bool isEmail() const;
    // Work on it (in practice a plan) has been started.
    bool isEngaged() const { return workSummary && workSummary->engagedAt; }

    // Newest first; equal dates by id, the greater first.
    static void sortNewestFirst(std::vector<WorkAsset>& assets);
    // Whether the first comes before the second in that order.
    static bool isNewer(const WorkAsset& first, const WorkAsset& second);
};

} // namespace keldra
