/*
 * Keeps an in-memory list of tracks in step with the local thread table. startObserving opens an
 * observation and detaches follow, which turns each read into tracks on a worker and publishes
 * them through setThreads. A database has to be set first, and stopObserving ends the loop through
 * a flag that follow checks after its waits. The shared instance hangs from AppState, is emptied
 * at sign-out and supplies the first Thread of the home scope when home has no digest.
 */
#include "threads/ThreadsViewModel.h"

#include "actions/ActionDrafts.h"
#include "api/APIClient.h"
#include "api/catalog/ThreadEndpoints.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "core/Detached.h"
#include "core/StoreIfChanged.h"
#include "storage/AppDatabase.h"
#include "storage/RowReader.h"
#include "storage/ThreadRecord.h"
#include "storage/ValueObservation.h"
#include "threads/MacThreadScope.h"
#include "threads/ThreadIconStyle.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadTrackCache.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <map>

namespace keldra {

namespace {

// One read of the list: the live Thread rows, newest first, and the open drafts of each Thread,
// both from the same snapshot.
struct ThreadRows {
    std::vector<ThreadRecord> rows;
    std::map<QString, qint64> draftCounts;
};

ThreadRows fetchThreadRows(SQLite::Database& db)
{
    ThreadRows result;
    // Archiving sets deletedAt and restoring clears it, so this filter is what takes a Thread out
    // of the list and brings it back.
    SQLite::Statement select(db, R"(SELECT * FROM "thread" WHERE "deletedAt" IS NULL ORDER BY "createdAt" DESC)");
    // One reader serves the whole loop: it reads from the statement, which executeStep moves on by
    // a row each time.
    const RowReader reader(select);
    while (select.executeStep())
        result.rows.push_back(ThreadRecord::fromRow(reader));
    result.draftCounts = ActionDrafts::fetchDraftCountsByThread(db);
    return result;
}

void forgetNextMeetings()
{
    // The store is shared on its own and out of reach of the model's reset, so sign-out has to
    // empty it separately.
    ThreadNextMeetingsStore& nextMeetings = ThreadNextMeetingsStore::shared();
    nextMeetings.setMeetings({});
    nextMeetings.setLastRead(std::nullopt);
}

// The kept thread models of every tab belong to the account that signed out.
void releaseKeptThreads(const AppState& state)
{
    for (const auto& entry : state.tabSessions()) {
        // Asks for existing state, so that clearing does not have to create any; a tab without it
        // is skipped.
        if (ThreadTabState* threads = entry.second->existingState<ThreadTabState>())
            threads->releaseViewModels();
    }
}

} // namespace

// Held by both the model and follow, so it outlives whichever lets go first.
struct ThreadsViewModel::Observation {
    explicit Observation(const AppDatabase& database) : values(database.dbQueue(), fetchThreadRows) {}

    ValueObservation<ThreadRows> values;
    // Used on a worker thread, but by one conversion at a time, because follow awaits each before
    // starting the next.
    ThreadTrackCache tracks;
    // Cancelling the values cannot recall a conversion that is already running; this flag keeps
    // its result from being published.
    bool cancelled = false;
};

// Works through the observed reads one at a time, in order: each is turned into tracks off the main
// thread and published unless the observation was stopped meanwhile. An observation error ends the
// loop and leaves the list as it was.
QCoro::Task<void> ThreadsViewModel::follow(QPointer<ThreadsViewModel> model, std::shared_ptr<Observation> observation)
{
    while (true) {
        std::shared_ptr<const ThreadRows> fetched;
        try {
            auto next = observation->values.next();
            fetched = co_await std::move(next);
        } catch (...) {
            co_return;
        }
        // A null read ends the loop just as a destroyed model or a stopped observation does.
        if (!fetched || !model || observation->cancelled)
            co_return;
        auto tracks = std::make_shared<std::vector<ThreadTrack>>();
        // The worker holds shared pointers to its input, output and cache and never the model,
        // which may be destroyed while it runs.
        QFuture<void> converting = QtConcurrent::run([fetched, tracks, observation] {
            *tracks = observation->tracks.tracks(fetched->rows, fetched->draftCounts);
        });
        // From here the worker's copy alone keeps these rows for this loop, so they need not stay
        // in memory through the rest of the pass.
        fetched.reset();
        co_await converting;
        // Checked again because the model may have been stopped or destroyed during the wait.
        if (!model || observation->cancelled)
            co_return;
        // The list goes in before loading ends, so a listener to isLoadingChanged finds the new
        // tracks; the icon check below reads them too.
        model->setThreads(std::move(*tracks));
        model->setIsLoading(false);
        model->requestIconsIfNeeded();
    }
}

ThreadsViewModel::ThreadsViewModel(QObject* parent) : QObject(parent) {}

ThreadsViewModel::~ThreadsViewModel()
{
    stopObserving();
}

void ThreadsViewModel::setThreads(std::vector<ThreadTrack> threads)
{
    if (threads == *threads_)
        return;
    // Builds a new vector instead of editing the old one, which holders of sharedThreads() may
    // still be reading.
    threads_ = std::make_shared<const std::vector<ThreadTrack>>(std::move(threads));
    emit threadsChanged();
}

void ThreadsViewModel::setIsLoading(bool loading)
{
    if (storeIfChanged(isLoading_, loading))
        emit isLoadingChanged();
}

void ThreadsViewModel::setIsLoadingMore(bool loading)
{
    if (storeIfChanged(isLoadingMore_, loading))
        emit isLoadingMoreChanged();
}

void ThreadsViewModel::setError(std::optional<QString> error)
{
    if (storeIfChanged(error_, std::move(error)))
        emit errorChanged();
}

void ThreadsViewModel::setActionError(std::optional<QString> error)
{
    if (storeIfChanged(actionError_, std::move(error)))
        emit actionErrorChanged();
}

void ThreadsViewModel::setIsReindexing(bool reindexing)
{
    if (storeIfChanged(isReindexing_, reindexing))
        emit isReindexingChanged();
}

void ThreadsViewModel::setApiClient(std::shared_ptr<APIClient> client)
{
    // Requests already under way hold their own reference to the earlier client and finish with
    // it.
    apiClient_ = std::move(client);
    emit apiClientChanged();
}

void ThreadsViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    // Does not move a running observation: the list follows the earlier database until
    // startObserving is called again, while new writes go to this one at once.
    database_ = std::move(database);
    emit databaseChanged();
}

void ThreadsViewModel::startObserving()
{
    if (!database_)
        return;
    if (observationTask_) {
        if (observedDatabase_ == database_)
            return;
        // For another database the old tracks are dropped at once, and the empty list makes the
        // loading state come on below.
        stopObserving();
        setThreads({});
    }
    // The icon palette follows the appearance, which lives on the main thread: resolve it here
    // before the first conversion asks for it on a worker.
    threadIconStyle(std::nullopt);
    observedDatabase_ = database_;
    observationTask_ = std::make_shared<Observation>(*database_);
    // The coroutine gets a QPointer, so it does not keep the model alive, and its own reference to
    // the observation.
    detach([model = QPointer(this), observation = observationTask_] { return follow(model, observation); },
           QStringLiteral("ThreadsViewModel"));
    if (threads_->empty())
        setIsLoading(true);
}

void ThreadsViewModel::stopObserving()
{
    // The member is emptied first, which makes a second call harmless, and the flag is set before
    // the cancel so that a woken follow already sees it.
    if (const auto observation = std::exchange(observationTask_, nullptr)) {
        observation->cancelled = true;
        observation->values.cancel();
    }
    observedDatabase_ = nullptr;
}

void ThreadsViewModel::requestIconsIfNeeded()
{
    if (iconsRequested_ || !apiClient_)
        return;
    // An empty list also passes this test, so it sends nothing and leaves the flag unset for a
    // later read that has tracks.
    if (std::all_of(threads_->begin(), threads_->end(), [](const ThreadTrack& track) { return track.hasChosenIcon; }))
        return;
    // Set before the request goes out, so a failed request is not repeated.
    iconsRequested_ = true;
    // The reply and any failure are of no use here: the icons arrive with the synced rows.
    detach(
        [client = apiClient_]() -> QCoro::Task<void> {
            try {
                const ThreadEndpoints endpoints(*client);
                auto labelling = endpoints.labelThreadIcons();
                co_await std::move(labelling);
            } catch (...) {
            }
        },
        QStringLiteral("ThreadsViewModel"));
}

void ThreadsViewModel::reset()
{
    // Comes first, so that a conversion still running cannot refill the list after it is emptied.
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
    // The model is found again as a direct child of the state, so there is one per AppState and it
    // is destroyed with it.
    if (auto* existing = state.findChild<ThreadsViewModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* model = new ThreadsViewModel(&state);
    connect(&state, &AppState::signedOut, model, [model, &state] {
        releaseKeptThreads(state);
        model->reset();
        forgetNextMeetings();
    });
    // Evaluated at each call, so the answer follows the current list and the active tab.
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
    const std::vector<const ThreadTrack*> tracks = mac_thread_scope::tracks(activeHomeThreadScope(state), *threads_);
    if (tracks.empty())
        return std::nullopt;
    // The scope returns pointers into the current list; the copy stays valid after that list is
    // replaced.
    return *tracks.front();
}

} // namespace keldra
