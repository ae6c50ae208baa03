#include "threads/ThreadsViewModel.h"

#include "app/AppState.h"
#include "tabs/MacTabSession.h"
#include "threads/MacThreadScope.h"
#include "threads/ThreadNextMeetingsStore.h"

namespace keldra {

namespace {

void forgetNextMeetings()
{
    ThreadNextMeetingsStore& nextMeetings = ThreadNextMeetingsStore::shared();
    nextMeetings.setMeetings({});
    nextMeetings.setLastRead(std::nullopt);
}

} // namespace

ThreadsViewModel& ThreadsViewModel::shared(AppState& state)
{
    if (auto* existing = state.findChild<ThreadsViewModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* model = new ThreadsViewModel(&state);
    connect(&state, &AppState::signedOut, model, [model] {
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
    const MacThreadScope scope = session ? session->homeThreadScope() : MacThreadScope::all;
    const std::vector<ThreadTrack> tracks = mac_thread_scope::tracks(scope, threads_);
    if (tracks.empty())
        return std::nullopt;
    return tracks.front();
}

} // namespace keldra
