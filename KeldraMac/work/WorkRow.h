#pragma once

#include "work/WorkAsset.h"
#include "work/WorkOrigin.h"
#include "work/WorkTask.h"

#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// One entry of the work list: the plan and documents of one task, a document without a
// task, or a work item.
struct WorkRow {
    enum class Kind { taskGroup, document, workItem };

    // "task:" and the task id for a task group; the root asset's id otherwise.
    QString id;
    Kind kind = Kind::document;
    // The task's plan or its newest document for a task group.
    WorkAsset root;
    // The further documents of a task group, newest first.
    std::vector<WorkAsset> children;
    // The task's plan when it exists but does not head the row. Rare, so held apart: a list holds
    // thousands of rows.
    HeapOptional<WorkAsset> hiddenPlan;
    std::optional<WorkTask> task;
    std::optional<QString> taskId;
    // The first thread among root and children, else the task's.
    std::optional<QString> threadId;
    std::optional<QString> threadSubject;
    // The memory the work came from.
    std::optional<QString> memoryId;
    std::optional<QString> memoryTitle;

    bool operator==(const WorkRow&) const = default;

    // Groups work assets into rows: documents and work items in asset order, then one task group
    // per task in order of first appearance.
    static std::vector<WorkRow> build(const std::vector<WorkAsset>& assets, const std::vector<WorkTask>& tasks,
                                      const QHash<QString, QString>& threadSubjects,
                                      const QHash<QString, QString>& memoryTitles);
    // A plan heads its row when it has two steps or more, or the task two documents or more.
    static bool showsPlanAsRoot(const WorkAsset& plan, std::size_t documentCount);
    // The root id of the first row a plan heads when the assets are grouped alone.
    static std::optional<QString> visiblePlanID(const std::vector<WorkAsset>& assets);
    // Newest first, then by the position of each document's step; an unsettled document before a
    // settled one of the same step.
    static std::vector<WorkAsset> orderDocuments(std::vector<WorkAsset> documents,
                                                 const std::optional<std::vector<QString>>& planStepIds);

    QString title() const { return root.displayTitle(); }
    // The root when it is a plan, else the hidden plan.
    std::optional<WorkAsset> plan() const;
    // The root when it is an engaged plan.
    std::optional<WorkAsset> engagedPlan() const;
    bool hasEngagedPlan() const;
    // The plan's title, else the task's name, else "Plan".
    QString planTitle() const;
    // The root and the children that are hosted documents, in that order.
    std::vector<WorkAsset> assets() const;
    // The plan, then the hosted documents in plan step order.
    std::vector<WorkAsset> documents() const;
    // Whether the asset is the root, a child or the hidden plan.
    bool holds(const QString& assetId) const;
    // Thread, else memory, else the work list.
    WorkOrigin origin() const;
};

// The documents made for each step, and the others, both in plan step order.
std::pair<std::map<QString, std::vector<WorkAsset>>, std::vector<WorkAsset>>
workDocumentsByStep(const std::vector<WorkAsset>& documents, const std::vector<QString>& stepIds);

} // namespace keldra
