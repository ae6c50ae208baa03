/*
 * Opens a neighbouring Thread in the active tab, taking its title from the loaded list.
 */
#include "threads/ThreadNeighbours.h"

#include "app/AppState.h"
#include "threads/ThreadsViewModel.h"

#include <algorithm>

namespace keldra {

void openNeighbourThread(AppState& state, const ThreadsViewModel& threads, const std::optional<QString>& threadId)
{
    if (!threadId)
        return;
    const auto& tracks = threads.threads();
    // A linear search by id; a Thread missing from the list still opens, only under the general
    // title.
    const auto track = std::find_if(tracks.begin(), tracks.end(),
                                    [&](const ThreadTrack& candidate) { return candidate.id == *threadId; });
    const QString title = track == tracks.end() ? QStringLiteral("Thread") : track->title;
    state.showInActiveTab(MacSection::read, *threadId, title, MacViewHint::default_);
}

} // namespace keldra
