#include "threads/ThreadsViewModel.h"

#include "api/APIClient.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "storage/AppDatabase.h"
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

template <class T>
bool assign(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

ThreadsViewModel::ThreadsViewModel(QObject* parent) : QObject(parent) {}

ThreadsViewModel::~ThreadsViewModel() = default;

void ThreadsViewModel::setThreads(std::vector<ThreadTrack> threads)
{
    if (assign(threads_, std::move(threads)))
        emit threadsChanged();
}

void ThreadsViewModel::setIsLoading(bool loading)
{
    if (assign(isLoading_, loading))
        emit isLoadingChanged();
}

void ThreadsViewModel::setIsLoadingMore(bool loading)
{
    if (assign(isLoadingMore_, loading))
        emit isLoadingMoreChanged();
}

void ThreadsViewModel::setError(std::optional<QString> error)
{
    if (assign(error_, std::move(error)))
        emit errorChanged();
}

void ThreadsViewModel::setActionError(std::optional<QString> error)
{
    if (assign(actionError_, std::move(error)))
        emit actionErrorChanged();
}

void ThreadsViewModel::setIsReindexing(bool reindexing)
{
    if (assign(isReindexing_, reindexing))
        emit isReindexingChanged();
}

void ThreadsViewModel::setApiClient(std::shared_ptr<APIClient> client)
{
    apiClient_ = std::move(client);
    emit apiClientChanged();
}

void ThreadsViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    database_ = std::move(database);
    emit databaseChanged();
}

// Nothing observes the database yet.
void ThreadsViewModel::stopObserving() {}

void ThreadsViewModel::reset()
{
    stopObserving();
    setThreads({});
    setIsLoading(false);
    setIsLoadingMore(false);
    setError(std::nullopt);
    setActionError(std::nullopt);
    setDatabase(nullptr);
    setApiClient(nullptr);
}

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
