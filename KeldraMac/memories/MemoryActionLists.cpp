/*
 * Separates the work that came out of a memory from the potential actions still to be shown. The
 * task ids known from meeting items and suggestions go into the work lookup first; the rows it
 * returns then supply the task and asset ids that hide an item or suggestion. Both passes over the
 * meeting items find an item's task in the same way, so the lookup and the hiding agree.
 */
#include "memories/MemoryActionLists.h"

#include "memories/MemoryWork.h"

#include <optional>

namespace keldra {

namespace {

// The item's own task id wins; the one noted in this run fills in only while the item carries
// none.
std::optional<QString> meetingItemTask(const APIPotentialActions::Item& item, const std::map<qint64, QString>& takenHere)
{
    if (item.taskId)
        return item.taskId;
    if (const auto taken = takenHere.find(item.index); taken != takenHere.end())
        return taken->second;
    return std::nullopt;
}

bool actionListNamesAny(const std::optional<QString>& id, const std::set<QString>& ids)
{
    return id && ids.contains(*id);
}

} // namespace

MemoryActionLists memoryActionLists(const std::vector<APIPotentialActions::Item>& items,
                                    const std::vector<APIPotentialActions::ThreadSuggestion>& suggestions,
                                    const std::map<qint64, QString>& takenHere,
                                    const std::vector<WorkListItem>& workItems, const QString& memoryId)
{
    std::set<QString> linkedTaskIds;
    for (const APIPotentialActions::Item& item : items) {
        if (std::optional<QString> task = meetingItemTask(item, takenHere))
            linkedTaskIds.insert(*task);
    }
    for (const APIPotentialActions::ThreadSuggestion& suggestion : suggestions) {
        // Suggestions have no takenHere lookup, so only a task id on the action itself counts.
        if (suggestion.action && suggestion.action->taskId)
            linkedTaskIds.insert(*suggestion.action->taskId);
    }

    MemoryActionLists lists;
    lists.activeWorkItems = memoryActiveWorkRows(workItems, memoryId, linkedTaskIds);
    std::set<QString> activeTaskIds;
    std::set<QString> activeAssetIds;
    for (const WorkListItem& work : lists.activeWorkItems) {
        const WorkRow& row = work.row;
        if (row.taskId)
            activeTaskIds.insert(*row.taskId);
        activeAssetIds.insert(row.root.id);
        for (const WorkAsset& child : row.children)
            activeAssetIds.insert(child.id);
        // The hidden plan counts as well, so an action whose draft is that plan is hidden too.
        if (row.hiddenPlan)
            activeAssetIds.insert(row.hiddenPlan->id);
    }

    for (const APIPotentialActions::Item& item : items) {
        // Collected before the skip below, so the set also holds drafts of items that are not
        // shown.
        if (item.draftAssetId)
            lists.potentialDraftAssetIds.insert(*item.draftAssetId);
        if (actionListNamesAny(meetingItemTask(item, takenHere), activeTaskIds) || actionListNamesAny(item.draftAssetId, activeAssetIds))
            continue;
        lists.visibleMeetingItems.push_back(item);
    }
    for (const APIPotentialActions::ThreadSuggestion& suggestion : suggestions) {
        const auto& action = suggestion.action;
        if (action && action->draftAssetId)
            lists.potentialDraftAssetIds.insert(*action->draftAssetId);
        // A suggestion without an action has nothing to match and stays visible.
        if (action && (actionListNamesAny(action->taskId, activeTaskIds) || actionListNamesAny(action->draftAssetId, activeAssetIds)))
            continue;
        lists.visibleThreadSuggestions.push_back(suggestion);
    }
    return lists;
}

} // namespace keldra
