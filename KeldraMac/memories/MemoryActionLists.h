#pragma once

#include "api/models/APIPotentialActions.h"
#include "work/WorkListItem.h"

#include <QString>

#include <map>
#include <set>
#include <vector>

namespace keldra {

// How a memory's potential actions and the work list meet: the work that came out of the memory, and
// the actions still to be shown because they have not become that work yet.
struct MemoryActionLists {
    std::vector<WorkListItem> activeWorkItems;
    std::vector<APIPotentialActions::Item> visibleMeetingItems;
    std::vector<APIPotentialActions::ThreadSuggestion> visibleThreadSuggestions;
    // The drafts the potential actions name (not the tasks taken here).
    std::set<QString> potentialDraftAssetIds;

    bool showsPotentialActions() const { return !visibleMeetingItems.empty() || !visibleThreadSuggestions.empty(); }
};

// takenHere maps a meeting item's index to the task made from it in this run.
MemoryActionLists memoryActionLists(const std::vector<APIPotentialActions::Item>& items,
                                    const std::vector<APIPotentialActions::ThreadSuggestion>& suggestions,
                                    const std::map<qint64, QString>& takenHere,
                                    const std::vector<WorkListItem>& workItems, const QString& memoryId);

} // namespace keldra
