#include "threads/ThreadsViewModel.h"

#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "threads/MacThreadScope.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "threads/ThreadTabState.h"

namespace keldra {

namespace {

void forgetNextMeetings()
{
    ThreadNextMeetingsStore& nextMeetings = ThreadNextMeetingsStore::shared();
    nextMeetings.setMeetings({});
    nextMeetings.setLastRead(std::nullopt);
}

// The kept thread models of every tab belong to the account that signed out.
void releaseKeptThreads(const AppState& state)
{
    for (const auto& entry : state.tabSessions()) {
        if (ThreadTabState* threads = entry.second->existingState<ThreadTabState>())
            threads->releaseViewModels();
    }
}

} // namespace

ThreadsViewModel& ThreadsViewModel::shared(AppState& state)
{
    if (auto* existing = state.findChild<ThreadsViewModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* model = new ThreadsViewModel(&state);
    connect(&state, &AppState::signedOut, model, [model, &state] {
        releaseKeptThreads(state);
        model->reset();
        forgetNextMeetings();
    });
    state.setDigestFallback([model, &state]() -> std::optional<MacTabTarget> {
        const std::optional<ThreadTrack> track = model->digestTrack(state);
        if (!track)
            return std::nullopt;
        return MacTabTarget{MacSection::read, track->id, track->title, MacViewHint::default_};
    });
    return *model;
}

std::optional<ThreadTrack> ThreadsViewModel::digestTrack(const AppState& state) const
{
    const auto session = state.activeTabSession();
    const ThreadTabState* threads = session ? session->existingState<ThreadTabState>() : nullptr;
    const MacThreadScope scope = threads ? threads->homeThreadScope() : MacThreadScope::all;
    const std::vector<ThreadTrack> tracks = mac_thread_scope::tracks(scope, threads_);
    if (tracks.empty())
        return std::nullopt;
    return tracks.front();
}

} // namespace keldra
