#pragma once

#include "api/models/ArchivedThreadItem.h"
#include "api/models/WorkspaceItem.h"
#include "threads/ThreadTrack.h"

#include <functional>
#include <vector>

class QMenu;

namespace keldra {

class AppState;
class ArchivedThreadsModel;
class ThreadsViewModel;

// The context menus of the home list's rows. They only choose and start operations: the models
// publish the changes, and failures reach the user through the Threads model's action error.
struct MacHomeRowMenu {
    AppState& state;
    ThreadsViewModel& threads;
    ArchivedThreadsModel& archived;
    std::vector<WorkspaceItem> workspaces;
    // Opens the rename alert with the Thread's current title.
    std::function<void(const ThreadTrack&)> rename;

    void fill(QMenu& menu, const ThreadTrack& track) const;
    void fill(QMenu& menu, const ArchivedThreadItem& item) const;
};

} // namespace keldra
