#pragma once

#include "core/HeapOptional.h"
#include "work/WorkPendingOperation.h"
#include "work/WorkRecordProgress.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One task row as the work list reads it.
struct WorkTask {
    QString id;
    QString name;
    // Compared upper-cased with the closed statuses.
    QString status;
    // The data object's non-empty "threadId".
    std::optional<QString> threadId;
    std::optional<QString> processingStatus;
    // Held apart, as an asset's is: each task group of the work list holds a copy of its task.
    HeapOptional<WorkRecordProgress> progress;
    std::vector<WorkPendingOperation> pendingOperations;
    // The memory the task came from: its memoryId, else its transcriptId.
    std::optional<QString> memoryId;

    bool operator==(const WorkTask&) const = default;

    // "DONE" and "CANCELLED".
    static const QSet<QString>& closedStatuses();
    // Done or cancelled, in any letter case.
    bool isClosed() const;
};

} // namespace keldra
