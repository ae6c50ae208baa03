/*
 * Turns flat lists of assets and tasks into work list rows and answers questions about a finished
 * row. build() goes over the assets once, sets lone documents and work items aside and gathers the
 * rest by task id, then fills the rows in place. fillOrigin() runs last for each row, since it
 * reads the root, children and task. orderDocuments() is the ordering shared by documents() and
 * workDocumentsByStep().
 */
#include "work/WorkRow.h"

#include "work/WorkRole.h"

#include <algorithm>

namespace keldra {

namespace {

std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

std::optional<QString> lookUp(const QHash<QString, QString>& names, const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    const auto found = names.constFind(*id);
    // An empty name is treated like a missing one.
    return found == names.constEnd() || found->isEmpty() ? std::nullopt : std::optional<QString>(*found);
}

// Thread and memory of a row whose root, children and task are set.
void fillOrigin(WorkRow& row, const QHash<QString, QString>& threadSubjects, const QHash<QString, QString>& memoryTitles)
{
    row.threadId = nonEmpty(row.root.threadId);
    // Stops at the first child with a thread; as children are newest first, the newest such
    // document wins.
    for (auto child = row.children.begin(); !row.threadId && child != row.children.end(); ++child)
        row.threadId = nonEmpty(child->threadId);
    if (!row.threadId && row.task)
        row.threadId = nonEmpty(row.task->threadId);
    // The subject can be missing while the thread id is set; origin() then passes the thread over.
    row.threadSubject = lookUp(threadSubjects, row.threadId);
    row.memoryId = row.task ? nonEmpty(row.task->memoryId) : std::nullopt;
    row.memoryTitle = lookUp(memoryTitles, row.memoryId);
}

void fillSingleRow(WorkRow& row, WorkRow::Kind kind, const WorkAsset& asset, const std::optional<QString>& taskId,
                   const WorkTask* task)
{
    row.id = asset.id;
    row.kind = kind;
    row.root = asset;
    row.taskId = taskId;
    if (task)
        row.task = *task;
}

bool isPlan(const WorkAsset& asset)
{
    return workRole(asset.assetType) == WorkRole::plan;
}

// The row of one task from its gathered assets, filled in place; false when it has no documents and
// no engaged plan.
bool fillTaskGroup(WorkRow& row, const QString& taskId, const std::vector<const WorkAsset*>& assets, const WorkTask* task,
                   const QHash<QString, QString>& threadSubjects, const QHash<QString, QString>& memoryTitles)
{
    const WorkAsset* plan = nullptr;
    std::vector<const WorkAsset*> documents;
    for (const WorkAsset* asset : assets) {
        const std::optional<WorkRole> role = workRole(asset->assetType);
        // Strictly newer, so of two plans with equal times the first one stays. A plan that loses
        // here is not hosted either and drops out of the row.
        if (role == WorkRole::plan && (!plan || asset->updatedAt > plan->updatedAt))
            plan = asset;
        else if (role == WorkRole::hosted)
            documents.push_back(asset);
    }
    std::sort(documents.begin(), documents.end(),
              [](const WorkAsset* a, const WorkAsset* b) { return WorkAsset::isNewer(*a, *b); });
    const bool engaged = plan && plan->isEngaged();
    // Leaves before anything is written to the row; build() then removes the empty row.
    if (documents.empty() && !engaged)
        return false;
    row.id = QStringLiteral("task:") + taskId;
    row.kind = WorkRow::Kind::taskGroup;
    if (task)
        row.task = *task;
    row.taskId = taskId;
    auto document = documents.begin();
    // An engaged plan heads the row in any case. An unengaged plan with one step and one document
    // does not: the document becomes the root and the plan is kept as hiddenPlan.
    if (plan && (engaged || WorkRow::showsPlanAsRoot(*plan, documents.size()))) {
        row.root = *plan;
    } else {
        // Takes the newest document as root and steps past it, so the children begin with the
        // second. There is at least one here: with none, the plan is engaged and took the branch
        // above.
        row.root = **document++;
        if (plan)
            row.hiddenPlan = *plan;
    }
    row.children.reserve(std::size_t(documents.end() - document));
    for (; document != documents.end(); ++document)
        row.children.push_back(**document);
    fillOrigin(row, threadSubjects, memoryTitles);
    return true;
}

} // namespace

std::vector<WorkRow> WorkRow::build(const std::vector<WorkAsset>& assets, const std::vector<WorkTask>& tasks,
                                    const QHash<QString, QString>& threadSubjects,
                                    const QHash<QString, QString>& memoryTitles)
{
    QHash<QString, const WorkTask*> tasksById;
    // Inserts the pointer already stored, if there is one, so the first of several tasks with the
    // same id wins.
    for (const WorkTask& task : tasks)
        tasksById.insert(task.id, tasksById.value(task.id, &task));
    // QHash has no dependable iteration order, so the order of first appearance is kept
    // separately.
    std::vector<QString> taskOrder;
    // By address: each asset is copied once, into its row.
    QHash<QString, std::vector<const WorkAsset*>> gathered;
    struct Single {
        const WorkAsset* asset;
        WorkRow::Kind kind;
        std::optional<QString> taskId;
    };
    std::vector<Single> singles;
    for (const WorkAsset& asset : assets) {
        const std::optional<WorkRole> role = workRole(asset.assetType);
        const std::optional<QString> taskId = nonEmpty(asset.taskId);
        // A plan without a task makes no row, nor does an asset without a work role.
        if (!role || (*role == WorkRole::plan && !taskId))
            continue;
        // A work item always gets its own row, even when it belongs to a task; it then keeps the
        // task id but joins no group.
        if (*role == WorkRole::local || !taskId) {
            singles.push_back({&asset, *role == WorkRole::local ? Kind::workItem : Kind::document, taskId});
            continue;
        }
        auto list = gathered.find(*taskId);
        if (list == gathered.end()) {
            list = gathered.insert(*taskId, {});
            taskOrder.push_back(*taskId);
        }
        list->push_back(&asset);
    }
    // Room for the rows there are: a row is over a kilobyte, and room for one per asset is
    // several times what a list of task groups needs.
    std::vector<WorkRow> rows;
    // An upper bound, as task groups that come to nothing are removed again; the rows are never
    // moved by growth.
    rows.reserve(singles.size() + taskOrder.size());
    for (const Single& single : singles) {
        const std::optional<QString>& taskId = single.taskId;
        // An id that matches no task gives null: the row then has a taskId but no task.
        fillSingleRow(rows.emplace_back(), single.kind, *single.asset, taskId, taskId ? tasksById.value(*taskId) : nullptr);
        fillOrigin(rows.back(), threadSubjects, memoryTitles);
    }
    for (const QString& taskId : taskOrder) {
        // Filled in place to avoid moving a large row, and taken off again when the group has
        // nothing to show.
        if (!fillTaskGroup(rows.emplace_back(), taskId, *gathered.find(taskId), tasksById.value(taskId), threadSubjects,
                           memoryTitles))
            rows.pop_back();
    }
    return rows;
}

bool WorkRow::showsPlanAsRoot(const WorkAsset& plan, std::size_t documentCount)
{
    // A plan with an unknown step count needs two documents to head the row.
    return (plan.planStepCount && *plan.planStepCount >= 2) || documentCount >= 2;
}

std::optional<QString> WorkRow::visiblePlanID(const std::vector<WorkAsset>& assets)
{
    // Built without tasks or names, which affect neither the grouping nor the choice of root.
    for (const WorkRow& row : build(assets, {}, {}, {})) {
        if (isPlan(row.root))
            return row.root.id;
    }
    return std::nullopt;
}

std::vector<WorkAsset> WorkRow::orderDocuments(std::vector<WorkAsset> documents,
                                               const std::optional<std::vector<QString>>& planStepIds)
{
    // Must come before the stable sort below, which keeps this newest-first order among equals.
    WorkAsset::sortNewestFirst(documents);
    if (!planStepIds)
        return documents;
    QHash<QString, qsizetype> positions;
    // A step id listed twice keeps its first position: for a, b, a the map holds a = 0 and b = 1.
    for (qsizetype index = 0; index < qsizetype(planStepIds->size()); ++index)
        positions.insert((*planStepIds)[index], positions.value((*planStepIds)[index], index));
    const qsizetype stepCount = qsizetype(planStepIds->size());
    const auto rank = [&](const WorkAsset& document) {
        // A document without an action, or whose action is not in the plan, ranks after all the
        // steps.
        return document.actionId ? positions.value(*document.actionId, stepCount) : stepCount;
    };
    std::stable_sort(documents.begin(), documents.end(), [&](const WorkAsset& a, const WorkAsset& b) {
        const qsizetype rankA = rank(a);
        const qsizetype rankB = rank(b);
        if (rankA != rankB)
            return rankA < rankB;
        // Settled state counts only within a plan step. With steps a and b, an unsettled older
        // document of a comes before a settled newer one of a, and both before any of b; documents
        // outside the plan stay newest first.
        return rankA < stepCount && !a.isSettled() && b.isSettled();
    });
    return documents;
}

std::pair<std::map<QString, std::vector<WorkAsset>>, std::vector<WorkAsset>>
workDocumentsByStep(const std::vector<WorkAsset>& documents, const std::vector<QString>& stepIds)
{
    const QSet<QString> steps(stepIds.begin(), stepIds.end());
    std::pair<std::map<QString, std::vector<WorkAsset>>, std::vector<WorkAsset>> grouped;
    // The loop owns the sorted copy, so its documents can be moved out. The map itself is ordered
    // by step id, not by plan position; plan order has to come from stepIds.
    for (WorkAsset& document : WorkRow::orderDocuments(documents, stepIds)) {
        if (document.actionId && steps.contains(*document.actionId))
            grouped.first[*document.actionId].push_back(std::move(document));
        else
            grouped.second.push_back(std::move(document));
    }
    return grouped;
}

std::optional<WorkAsset> WorkRow::plan() const
{
    if (isPlan(root))
        return root;
    if (hiddenPlan)
        return *hiddenPlan;
    return std::nullopt;
}

std::optional<WorkAsset> WorkRow::engagedPlan() const
{
    if (hasEngagedPlan())
        return root;
    return std::nullopt;
}

bool WorkRow::hasEngagedPlan() const
{
    // Looks at the root alone, which is enough for rows from build(): an engaged plan is never
    // hidden there.
    return isPlan(root) && root.isEngaged();
}

QString WorkRow::planTitle() const
{
    // A plan without a title falls through to the task's name, just like a row without a plan.
    if (const std::optional<WorkAsset> shownPlan = plan(); shownPlan && !shownPlan->title.isEmpty())
        return shownPlan->title;
    if (task && !task->name.isEmpty())
        return task->name;
    return QStringLiteral("Plan");
}

std::vector<WorkAsset> WorkRow::assets() const
{
    std::vector<WorkAsset> hosted;
    // Tested because the root may be a plan or a work item, neither of which is a hosted document.
    if (workRole(root.assetType) == WorkRole::hosted)
        hosted.push_back(root);
    std::copy_if(children.begin(), children.end(), std::back_inserter(hosted),
                 [](const WorkAsset& child) { return workRole(child.assetType) == WorkRole::hosted; });
    return hosted;
}

std::vector<WorkAsset> WorkRow::documents() const
{
    const std::optional<WorkAsset> shownPlan = plan();
    std::vector<WorkAsset> members;
    if (shownPlan)
        members.push_back(*shownPlan);
    // Without a plan, or with a plan whose step ids are unknown, the documents come newest first.
    for (WorkAsset& document : orderDocuments(assets(), shownPlan ? shownPlan->planStepIds : std::nullopt))
        members.push_back(std::move(document));
    return members;
}

bool WorkRow::holds(const QString& assetId) const
{
    const auto matches = [&](const WorkAsset& asset) { return asset.id == assetId; };
    return matches(root) || std::any_of(children.begin(), children.end(), matches)
           || (hiddenPlan && matches(*hiddenPlan));
}

WorkOrigin WorkRow::origin() const
{
    // Needs both the id and a known subject; a thread without a subject gives way to the memory.
    if (threadId && threadSubject)
        return WorkOrigin{WorkOrigin::Kind::thread, *threadId, *threadSubject};
    if (memoryId && memoryTitle)
        return WorkOrigin{WorkOrigin::Kind::memory, *memoryId, *memoryTitle};
    return WorkOrigin{};
}

} // namespace keldra
