#pragma once

#include "core/Timestamp.h"
#include "work/WorkLocalRuntime.h"
#include "work/WorkMessage.h"
#include "work/WorkSeen.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

struct WorkAsset;
struct WorkRow;
struct WorkTask;

// The kinds of work status, most urgent first.
enum class WorkStatus { needsYou, failed, ready, working, none };

// "Needs you", "Failed", "Ready", "Working"; empty for none.
QString workStatusWord(WorkStatus status);

// One status with why and its details.
struct WorkStatusResult {
    WorkStatus status = WorkStatus::none;
    std::optional<QString> words;
    // Several details joined by " · ".
    std::optional<QString> secondary;
    // The asset the status is about; none for none and for a task's status.
    std::optional<QString> assetId;

    bool operator==(const WorkStatusResult&) const = default;

    static const WorkStatusResult& none();

    // The status word, then ": " and the words; none for none.
    std::optional<QString> text() const;

    // One asset: the first probe that answers, with the asset's details.
    static WorkStatusResult forAsset(const WorkAsset& asset, const WorkMessage* message, const WorkSeen& seen,
                                     const WorkLocalRuntime& runtime, Timestamp now);
    // A row: its most urgent member of the root, the task and the children, the earliest on ties.
    static WorkStatusResult forRow(const WorkRow& row, const QHash<QString, WorkMessage>& messages,
                                   const WorkSeen& seen, const WorkLocalRuntime& runtime, Timestamp now);
    // The same from the statuses of the root and the children, in row order, already worked out.
    static WorkStatusResult forRow(const WorkRow& row, const std::vector<WorkStatusResult>& memberStatuses);
    // A task; its pending operations ask the user only when canConfirm.
    static WorkStatusResult task(const WorkTask& task, bool canConfirm);

    // The probes, in the order they are tried; status and words only.
    static std::optional<WorkStatusResult> needsYou(const WorkAsset& asset, const WorkMessage* message, Timestamp now);
    static std::optional<WorkStatusResult> failed(const WorkAsset& asset, const WorkMessage* message,
                                                  const QHash<QString, QString>& errors, Timestamp now);
    static std::optional<WorkStatusResult> ready(const WorkAsset& asset, const WorkMessage* message,
                                                 const WorkSeen& seen);
    static std::optional<WorkStatusResult> working(const WorkAsset& asset, const WorkMessage* message);
    // The asset's details beside any status.
    static std::optional<QString> secondaryOf(const WorkAsset& asset, const WorkLocalRuntime& runtime);
};

} // namespace keldra
