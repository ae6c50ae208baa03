#include "threads/ThreadToolbarActions.h"

#include "logging/AppLink.h"
#include "threads/ThreadsViewModel.h"

#include <algorithm>

namespace keldra {

ThreadToolbarActions::ThreadToolbarActions(AppState& state, ThreadsViewModel& threads, ArchivedThreadsModel& archived,
                                           QString threadId, QString tabId)
    : state_(state), threads_(threads), archived_(archived), threadId_(std::move(threadId)), tabId_(std::move(tabId))
{
}

std::optional<QString> ThreadToolbarActions::currentWorkspaceId() const
{
    const auto& tracks = threads_.threads();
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
