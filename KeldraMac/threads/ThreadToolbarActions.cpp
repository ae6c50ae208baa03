/*
 * Carries out the toolbar's acts on one Thread, identified by the ids given at construction.
 * Moving and archiving share one order: the model's request must succeed before the thread list is
 * updated and the archived list reloads; archiving then deals with the tab as well. The workspace
 * calls work on the shared thread list directly.
 */
#include "threads/ThreadToolbarActions.h"

#include "app/AppState.h"
#include "core/Detached.h"
#include "logging/AppLink.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadsViewModel.h"

#include <algorithm>

namespace keldra {

ThreadToolbarActions::ThreadToolbarActions(AppState& state, ThreadsViewModel& threads, ArchivedThreadsModel& archived,
                                           QString threadId, QString tabId)
    : state_(state), threads_(threads), archived_(archived), threadId_(std::move(threadId)), tabId_(std::move(tabId))
{
}

namespace {

// Detached, so the caller reports its result without waiting for the reload. The lambda holds a
// reference, so the model must outlive the load.
void reloadArchived(ArchivedThreadsModel& archived)
{
    detach([&archived] { return archived.load(); }, QStringLiteral("ArchivedThreads"));
}

} // namespace

// The screen may go while a request runs: the coroutine keeps its own copies of what it needs.
QCoro::Task<bool> ThreadToolbarActions::moveThread(QPointer<ThreadDetailViewModel> model, std::shared_ptr<APIClient> api,
                                                   ThreadMove choice) const
{
    if (!model || !api)
        co_return false;
    // These locals stand in for the members, since after the wait this object may be gone; code
    // added below the co_await must not read a member either.
    ThreadsViewModel& threads = threads_;
    ArchivedThreadsModel& archived = archived_;
    const QString threadId = threadId_;
    if (!co_await Bound(model.data())(model->move(choice, std::move(api))))
        co_return false;
    // Section and archived flag are read from the model after the move succeeded, so the list gets
    // the resulting state and no mapping from choice is needed here.
    threads.setArchived(model->listSection(), threadId, model->isArchived());
    reloadArchived(archived);
    co_return true;
}

QCoro::Task<bool> ThreadToolbarActions::archiveThread(QPointer<ThreadDetailViewModel> model,
                                                      std::shared_ptr<APIClient> api) const
{
    if (!model || !api)
        co_return false;
    AppState& state = state_;
    ThreadsViewModel& threads = threads_;
    ArchivedThreadsModel& archived = archived_;
    const QString threadId = threadId_;
    const QString tabId = tabId_;
    if (!co_await Bound(model.data())(model->archive(std::move(api))))
        co_return false;
    threads.setArchived(model->listSection(), threadId, true);
    reloadArchived(archived);
    // Closing is tried first; only when closeTab answers false is the tab pointed at Home. The
    // Thread's id goes along in both calls to name what the tab is expected to show.
    if (!state.closeTab(tabId, MacSection::read, threadId))
        state.retargetTab(tabId, MacSection::read, threadId, MacSection::home, std::nullopt,
                          QStringLiteral("Conversations"), MacViewHint::default_);
    co_return true;
}

std::optional<QString> ThreadToolbarActions::currentWorkspaceId() const
{
    const auto& tracks = threads_.threads();
    // A linear search by id on each call, so the answer follows the list's current rows and
    // nothing is cached here.
    const auto track = std::find_if(tracks.begin(), tracks.end(),
                                    [this](const ThreadTrack& candidate) { return candidate.id == threadId_; });
    return track == tracks.end() ? std::nullopt : track->workspaceId;
}

void ThreadToolbarActions::selectWorkspace(std::optional<QString> workspaceId) const
{
    threads_.setWorkspace(std::move(workspaceId), threadId_);
}

void ThreadToolbarActions::copyLink() const
{
    copyAppLink(QStringLiteral("threads"), threadId_);
}

} // namespace keldra
