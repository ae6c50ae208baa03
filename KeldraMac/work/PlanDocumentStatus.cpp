/*
 * Finds a plan document's status by going from the shared model's snapshot to the task's entry and
 * on to its member statuses, and works one out from the document alone when any step finds
 * nothing.
 */
#include "work/PlanDocumentStatus.h"

#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"
#include "work/WorkLocalRuntime.h"
#include "work/WorkSeen.h"

namespace keldra {

WorkStatusResult planDocumentStatus(const WorkAsset& document, const QString& taskId, AppState& appState, Timestamp now)
{
    if (const std::shared_ptr<WorkListViewModel>& model = SharedWorkList::of(appState).model()) {
        if (const std::optional<WorkListItem> entry = workListItemForTaskID(taskId, model->snapshot().items)) {
            if (const WorkStatusResult* found = entry->memberStatus.find(document.id))
                return *found;
        }
    }
    return WorkStatusResult::forAsset(document, nullptr, WorkSeen::empty(), WorkLocalRuntime::empty(), now);
}

} // namespace keldra
