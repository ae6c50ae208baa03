/*
 * Joins both recommendation lists before splitting off the head, and filters the response's
 * actions by the ids hidden on screen.
 */
#include "threads/ThreadActionLists.h"

namespace keldra {

ThreadActionLists ThreadActionLists::make(const std::vector<APIRecommendedAction>& suggested,
                                          const std::vector<APIRecommendedAction>& alternative,
                                          const std::optional<ThreadDetailResponse>& lastResponse,
                                          const QSet<QString>& removedActionIds)
{
    ThreadActionLists lists;
    std::vector<APIRecommendedAction> ordered = suggested;
    ordered.insert(ordered.end(), alternative.begin(), alternative.end());
    // An empty vector has no front. With A suggested and B, C alternative, first is A and rest is
    // B, C; with nothing at all, first stays unset.
    if (!ordered.empty()) {
        lists.first = ordered.front();
        lists.rest.assign(ordered.begin() + 1, ordered.end());
    }
    if (lastResponse) {
        for (const APIThreadAction& action : lastResponse->actions) {
            if (!removedActionIds.contains(action.taskId))
                lists.own.push_back(action);
        }
    }
    return lists;
}

} // namespace keldra
