/*
 * Keeps one Thread screen in step with the model its tab holds. appear() starts the database
 * observations and then the load; loadThread() finds or makes the model, keeps it in the tab state
 * before loading, and syncs the player and the tab title once the load ends. The tab state's
 * viewModelsChanged makes watchModel() follow whichever model is kept now. Work runs in detached
 * coroutines, so objects that may go during a wait are guarded by a QPointer, a Bound or a shared
 * stop flag. disappear() stops the work but leaves the model in the tab.
 */
#include "threads/ThreadDetailScreenController.h"

#include "actions/ActionDrafts.h"
#include "api/models/ThreadMove.h"
#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTab.h"
#include "app/MacTabSession.h"
#include "core/Detached.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/ValueObservation.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadTrack.h"
#include "threads/ThreadsPlayerState.h"
#include "threads/ThreadsViewModel.h"

#include <QCoroTimer>

#include <algorithm>

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

namespace {

// The first shell of a Thread: its local row's subject, summary and star; empty without one.
ThreadDetailViewModel::Shell shellFromRow(const std::shared_ptr<AppDatabase>& database, const QString& threadId)
{
    if (!database)
        return {};
    try {
        return database->dbQueue()->read([&](SQLite::Database& db) -> ThreadDetailViewModel::Shell {
            SQLite::Statement query(db, R"(SELECT "subject", "summary", "isFavorite" FROM "thread" WHERE "id" = ?)");
            query.bind(1, threadId.toStdString());
            if (!query.executeStep())
                return {};
            ThreadDetailViewModel::Shell shell;
            shell.title = QString::fromStdString(query.getColumn(0).getString());
            shell.summary = QString::fromStdString(query.getColumn(1).getString());
            shell.isFavorite = query.getColumn(2).getInt() != 0;
            return shell;
        });
    } catch (const std::exception&) {
        // A read that throws counts as no row: the shell only fills the screen until the reply, so
        // a database error must not stop the model from being made.
        return {};
    }
}

qint64 newEmailCount(SQLite::Database& db, const std::string& threadId)
{
    SQLite::Statement query(db, R"(SELECT "newEmailCount" FROM "thread" WHERE "id" = ?)");
    query.bind(1, threadId);
    return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

// Hands each value of the observation to `apply`, in order, until it ends, fails or is stopped,
// or the screen goes.
template <class T, class Apply>
QCoro::Task<void> follow(QPointer<ThreadDetailScreenController> screen, std::shared_ptr<ValueObservation<T>> values,
                         std::shared_ptr<bool> stopped, Apply apply)
{
    // One value at a time: the next is not asked for until `apply` has finished, so a reload
    // started for one count ends before the next count is looked at.
    while (true) {
        std::shared_ptr<const T> value;
        try {
            auto next = values->next();
            value = co_await std::move(next);
        } catch (...) {
            co_return;
        }
        // Checked after the wait, since the screen may have gone or the observation been stopped
        // meanwhile; a null value marks the end. `*screen` below is valid only because of this
        // check.
        if (!value || !screen || *stopped)
            co_return;
        co_await apply(*screen, *value);
    }
}

// Starts following the read; answers how to stop.
template <class T, class Fetch, class Apply>
std::function<void()> startFollowing(ThreadDetailScreenController* screen, const AppDatabase& database, Fetch fetch,
                                     ObservationOptions options, Apply apply)
{
    auto values = std::make_shared<ValueObservation<T>>(database.dbQueue(), std::move(fetch), options);
    auto stopped = std::make_shared<bool>(false);
    // follow() takes its arguments by value, so its coroutine owns them and needs neither this
    // function nor the screen to last. The screen goes in as a QPointer, which reads as null once
    // it is destroyed.
    detach([screen = QPointer(screen), values, stopped, apply] { return follow<T>(screen, values, stopped, apply); },
           QStringLiteral("ThreadDetailScreen"));
    // The flag is set before the cancel, so a follower that the cancel wakes already finds itself
    // stopped and applies nothing more.
    return [values, stopped] {
        *stopped = true;
        values->cancel();
    };
}

// The timeline section's key in the screen's folds.
const QString timelineFoldKey = QStringLiteral("timeline");

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

std::vector<QString> archivedIds(AppState& appState)
{
    std::vector<QString> ids;
    for (const auto& item : ArchivedThreadsModel::shared(appState).items())
        ids.push_back(item.id);
    return ids;
}

} // namespace

// The session must not be null: the constructor already reads the tab state through it. The
// closing watchModel() picks up a model kept from an earlier visit, so the body state is right
// before appear() is called.
ThreadDetailScreenController::ThreadDetailScreenController(AppState& appState, ServicesSource services,
                                                           QString threadId, QString tabId,
                                                           std::shared_ptr<MacTabSession> session, QObject* parent)
    : QObject(parent)
    , appState_(appState)
    , services_(std::move(services))
    , threadId_(std::move(threadId))
    , tabId_(std::move(tabId))
    , session_(std::move(session))
    , playerState_(new ThreadsPlayerState(this))
    , sleep_(sleepFor)
{
    // Whether a model is kept is part of the count observation's key, so a model that comes or
    // goes has to restart it, but only while the screen is shown.
    connect(&tabState(), &ThreadTabState::viewModelsChanged, this, [this] {
        watchModel();
        if (appeared_)
            restartObservations();
    });
    connect(&appState_, &AppState::tabsChanged, this, &ThreadDetailScreenController::keepTabTitle);
    watchModel();
}

ThreadDetailScreenController::~ThreadDetailScreenController()
{
    stopObservations();
    cancelHighlightTask();
}

ThreadTabState& ThreadDetailScreenController::tabState() const
{
    return session_->state<ThreadTabState>();
}

// A borrowed pointer: the tab state's shared pointer is what keeps the model alive. Code that
// waits must hold a QPointer instead, as the tab may drop the model meanwhile.
ThreadDetailViewModel* ThreadDetailScreenController::model() const
{
    return tabState().viewModel(threadId_).get();
}

// The reply is tested before the failure, so a failed reload leaves the old content up. No model,
// and a model with neither reply nor failure, both read as loading.
ThreadDetailScreenController::BodyState ThreadDetailScreenController::bodyState() const
{
    const ThreadDetailViewModel* kept = model();
    if (!kept)
        return BodyState::loading;
    if (kept->lastResponse())
        return BodyState::loaded;
    return kept->evidenceState().failed() ? BodyState::failed : BodyState::loading;
}

std::optional<QString> ThreadDetailScreenController::failureMessage() const
{
    if (bodyState() != BodyState::failed)
        return std::nullopt;
    return model()->evidenceState().failed()->message;
}

void ThreadDetailScreenController::watchModel()
{
    ThreadDetailViewModel* kept = model();
    if (kept != watchedModel_) {
        // Connections to the old model must go first, or a model replaced but still alive would
        // keep triggering updates. Disconnecting an empty connection, as on the first call, does
        // nothing.
        disconnect(watchedResponse_);
        disconnect(watchedEvidence_);
        watchedModel_ = kept;
        if (kept) {
            watchedResponse_ = connect(kept, &ThreadDetailViewModel::lastResponseChanged, this,
                                       &ThreadDetailScreenController::updateBodyState);
            watchedEvidence_ = connect(kept, &ThreadDetailViewModel::evidenceStateChanged, this,
                                       &ThreadDetailScreenController::updateBodyState);
        }
        emit modelChanged();
    }
    updateBodyState();
}

void ThreadDetailScreenController::updateBodyState()
{
    const BodyState state = bodyState();
    // A failure with another message is a change too.
    if (state == bodyState_ && state != BodyState::failed)
        return;
    bodyState_ = state;
    emit bodyStateChanged();
}

void ThreadDetailScreenController::appear()
{
    if (appeared_)
        return;
    // Set before the calls below: a viewModelsChanged raised during the load restarts the
    // observations only while this is true.
    appeared_ = true;
    restartObservations();
    retry();
}

void ThreadDetailScreenController::disappear()
{
    if (!appeared_)
        return;
    // Cleared first, so a viewModelsChanged during the teardown cannot start the observations
    // again.
    appeared_ = false;
    if (ThreadDetailViewModel* kept = model())
        kept->cancelLoading();
    stopObservations();
    // A highlight whose end was cancelled would stay for good on the next visit.
    cancelHighlightTask();
    setHighlightedEntryIds({});
    playerState_->stop();
}

void ThreadDetailScreenController::servicesChanged()
{
    if (appeared_)
        restartObservations();
}

// Calls may overlap: each load() raises the model's generation, so only the reply of the latest
// one is applied.
void ThreadDetailScreenController::retry()
{
    detach(this, [this](Bound) { return loadThread(); }, QStringLiteral("ThreadDetailScreen"));
}

std::shared_ptr<ThreadDetailViewModel> ThreadDetailScreenController::makeModel(const QString& threadId,
                                                                               const Services& services) const
{
    return std::make_shared<ThreadDetailViewModel>(threadId, shellFromRow(services.database, threadId),
                                                   services.fetcher);
}

QCoro::Task<void> ThreadDetailScreenController::loadThread()
{
    const std::optional<Services> services = services_();
    if (!services)
        co_return;
    std::shared_ptr<ThreadDetailViewModel> kept = tabState().viewModel(threadId_);
    if (!kept)
        kept = makeModel(threadId_, *services);
    // Must come before the load: bodyState(), the status acts and the count observation all find
    // the model through the tab state.
    tabState().keepViewModel(kept);
    playerState_->setApiClient(services->apiClient);
    detach(this, [this](Bound) { return prefetchNeighbours(); }, QStringLiteral("ThreadDetailScreen"));

    // Only the tab owns the model: a model it drops meanwhile ends its own load untouched.
    const Bound bound(this);
    const QPointer<ThreadDetailViewModel> loading(kept.get());
    // True only without a reply: the first load shows its loading state and failure, while a
    // return visit refreshes quietly behind the content it already has.
    QCoro::Task<void> load = kept->load(!kept->lastResponse());
    kept.reset();
    co_await bound(std::move(load));
    // The pointer is null if the tab dropped the model during the load. A load that failed or was
    // overtaken also gets here, so afterLoad() cannot assume a reply.
    if (loading)
        afterLoad(*loading);
}

void ThreadDetailScreenController::afterLoad(ThreadDetailViewModel& loaded)
{
    // Set by a 404 reply: the backend no longer has the Thread, so the local copy goes too and
    // there is nothing to play or title.
    if (loaded.isMissing()) {
        ThreadsViewModel::shared(appState_).deleteLocally(threadId_);
        return;
    }
    syncPlayer(loaded);
    titleTab(loaded);
}

void ThreadDetailScreenController::titleTab(const ThreadDetailViewModel& loaded)
{
    const QString& title = loaded.shell().title;
    if (!title.isEmpty())
        appState_.updateTab(tabId_, MacSection::read, threadId_, threadId_, title, std::nullopt);
}

// Opening this Thread again (a link, a notification) reuses the tab with a placeholder title and
// loads nothing: a loaded Thread puts its subject back.
void ThreadDetailScreenController::keepTabTitle()
{
    const ThreadDetailViewModel* kept = model();
    if (!kept || !kept->lastResponse() || kept->shell().title.isEmpty())
        return;
    const QList<MacTab>& tabs = appState_.tabs();
    const auto shown = std::find_if(tabs.begin(), tabs.end(), [this](const MacTab& tab) { return tab.id == tabId_; });
    // The comparison also ends the loop: titleTab() updates the tab, which may raise tabsChanged
    // and call this method again, and by then the titles match.
    if (shown != tabs.end() && shown->title != kept->shell().title)
        titleTab(*kept);
}

void ThreadDetailScreenController::syncPlayer(const ThreadDetailViewModel& loaded)
{
    if (!loaded.lastResponse())
        return;
    // A player that already has a current track keeps its tracks, so a reload does not interrupt
    // what is playing.
    if (!playerState_->currentIndex())
        playerState_->setTracks({ThreadTrack::fromDetail(*loaded.lastResponse())});
    AccountState& account = appState_.account();
    if (playerState_->tracks().empty() || account.pendingBriefingThreadId() != threadId_)
        return;
    // The request is used up even when the audio is not ready. Otherwise a later load, perhaps a
    // quiet one, would start playing by itself.
    account.setPendingBriefingThreadId(std::nullopt);
    if (playerState_->tracks().front().ttsStatus == QStringLiteral("ready"))
        playerState_->play(0);
}

MacThreadNeighbors ThreadDetailScreenController::threadNeighbours() const
{
    return mac_thread_scope::neighbors(tabState().homeThreadScope(), threadId_,
                                       ThreadsViewModel::shared(appState_).threads(), archivedIds(appState_));
}

QCoro::Task<void> ThreadDetailScreenController::prefetchNeighbours()
{
    const std::optional<Services> services = services_();
    if (!services)
        co_return;
    const MacThreadNeighbors neighbours = threadNeighbours();
    for (const std::optional<QString>& id : {neighbours.next, neighbours.previous}) {
        if (!id || tabState().viewModel(*id))
            continue;
        std::shared_ptr<ThreadDetailViewModel> neighbour = makeModel(*id, *services);
        tabState().keepViewModel(neighbour);
        const QPointer<ThreadDetailViewModel> prefetched(neighbour.get());
        // Not tied to the screen: a prefetch can go on after the screen is left, for as long as
        // the tab keeps the neighbour's model.
        detach(
            [prefetched]() -> QCoro::Task<void> {
                if (prefetched)
                    co_await prefetched->load(true);
            },
            QStringLiteral("ThreadDetailScreen"));
    }
}

void ThreadDetailScreenController::restartObservations()
{
    const std::optional<Services> services = services_();
    const std::shared_ptr<AppDatabase> database = services ? services->database : nullptr;

    // Starts only when nothing runs or the database is another one, so calling this again with the
    // same services changes nothing.
    if (!stopDrafts_ || draftsKey_ != database.get()) {
        if (stopDrafts_)
            std::exchange(stopDrafts_, nullptr)();
        draftsKey_ = database.get();
        setDrafts({});
        if (database) {
            stopDrafts_ = startFollowing<std::vector<ActionDraft>>(
                this, *database,
                [id = threadId_](SQLite::Database& db) { return ActionDrafts::fetchDrafts(db, ActionDrafts::Condition::threadId, id); },
                {}, [](ThreadDetailScreenController& screen, const std::vector<ActionDraft>& drafts) -> QCoro::Task<void> {
                    screen.setDrafts(drafts);
                    co_return;
                });
        }
    }

    // The model's presence is in the key because reloadIfNewEmailDiffers() ignores counts while
    // there is no model. When {db, false} becomes {db, true}, the observation starts afresh for
    // the model now kept.
    const std::pair<AppDatabase*, bool> countKey{database.get(), model() != nullptr};
    if (!stopCount_ || countKey_ != countKey) {
        if (stopCount_)
            std::exchange(stopCount_, nullptr)();
        countKey_ = countKey;
        if (database) {
            stopCount_ = startFollowing<qint64>(
                this, *database, [id = threadId_.toStdString()](SQLite::Database& db) { return newEmailCount(db, id); },
                {.removeDuplicates = true},
                [](ThreadDetailScreenController& screen, qint64 count) { return screen.reloadIfNewEmailDiffers(count); });
        }
    }
}

void ThreadDetailScreenController::stopObservations()
{
    for (std::function<void()>* stop : {&stopCount_, &stopDrafts_}) {
        if (*stop)
            std::exchange(*stop, nullptr)();
    }
    countKey_ = {nullptr, false};
    draftsKey_ = nullptr;
}

// Reloads quietly only when the row's count no longer matches the new mail the model shows, and
// never over a load that is still showing its loading state.
QCoro::Task<void> ThreadDetailScreenController::reloadIfNewEmailDiffers(qint64 count)
{
    const QPointer<ThreadDetailViewModel> kept = model();
    // With 2 new messages in the model and a row count of 2 nothing happens; a count of 3 reloads.
    // Without a reply there is nothing to compare, and the first load brings the mail anyway.
    if (!kept || !kept->lastResponse() || kept->evidenceState().isLoading()
        || count == static_cast<qint64>(kept->newIncomingMessages().size()))
        co_return;
    co_await kept->load(false);
}

void ThreadDetailScreenController::setDrafts(std::vector<ActionDraft> drafts)
{
    if (drafts == drafts_)
        return;
    drafts_ = std::move(drafts);
    emit draftsChanged();
}

void ThreadDetailScreenController::toggleFold(const QString& key)
{
    folds_.toggle(key);
    emit foldsChanged();
}

QString ThreadDetailScreenController::revealEntry(QString entryId)
{
    QString rowId = entryId;
    if (const ThreadDetailViewModel* kept = model()) {
        if (const ThreadTimelineBuilder::Timeline* timeline = kept->evidenceState().loaded()) {
            const auto found = timeline->rowIdByEntryId.find(entryId);
            if (found != timeline->rowIdByEntryId.end())
                rowId = found->second;
        }
    }
    if (!folds_.isOpen(timelineFoldKey))
        toggleFold(timelineFoldKey);
    setHighlightedEntryIds({entryId});

    // Take one entry revealed at 0 ms and another at 1500 ms: the first sleep ends at 2000 ms,
    // finds its flag set and leaves the highlight alone; the second clears it at 3500 ms. Each
    // reveal needs its own flag for that.
    cancelHighlightTask();
    auto cancelled = std::make_shared<bool>(false);
    highlightTask_ = cancelled;
    detach(this, [this, cancelled](Bound bound) -> QCoro::Task<void> {
        // A sleep cut short by an error ends the highlight all the same.
        std::exception_ptr failure;
        co_await bound(keepingFailure(sleep_(highlightDuration), failure));
        if (*cancelled)
            co_return;
        highlightTask_.reset();
        setHighlightedEntryIds({});
    }, QStringLiteral("ThreadDetailScreen"));
    return rowId;
}

void ThreadDetailScreenController::setHighlightedEntryIds(QSet<QString> ids)
{
    if (ids == highlightedEntryIds_)
        return;
    highlightedEntryIds_ = std::move(ids);
    emit highlightedEntryIdsChanged();
}

// Does not wake the sleep or clear the highlight: the sleeping coroutine reads the flag when it
// resumes, and callers set the ids themselves.
void ThreadDetailScreenController::cancelHighlightTask()
{
    if (highlightTask_)
        *highlightTask_ = true;
    highlightTask_.reset();
}

bool ThreadDetailScreenController::canActOnStatus() const
{
    return services_().has_value();
}

void ThreadDetailScreenController::actOnModel(
    std::function<QCoro::Task<void>(ThreadDetailViewModel&, std::shared_ptr<APIClient>)> act)
{
    const std::optional<Services> services = services_();
    const std::shared_ptr<ThreadDetailViewModel> kept = tabState().viewModel(threadId_);
    if (!services || !kept)
        return;
    // The model's operations never touch a model that is gone, so the act may outlive the screen.
    detach([act = std::move(act), model = QPointer(kept.get()), client = services->apiClient]() -> QCoro::Task<void> {
        // The model may have been dropped before this starts. The client is held by a shared
        // pointer, so a sign-out meanwhile does not take it from a running act.
        if (model)
            co_await act(*model, client);
    }, QStringLiteral("ThreadDetailScreen"));
}

void ThreadDetailScreenController::hideStatus()
{
    actOnModel([](ThreadDetailViewModel& model, std::shared_ptr<APIClient> client) {
        return model.hideStatus(std::move(client));
    });
}

void ThreadDetailScreenController::showStatus()
{
    actOnModel([](ThreadDetailViewModel& model, std::shared_ptr<APIClient> client) {
        return model.showStatus(std::move(client));
    });
}

void ThreadDetailScreenController::refreshStatus()
{
    actOnModel([](ThreadDetailViewModel& model, std::shared_ptr<APIClient> client) {
        return model.refreshStatus(std::move(client), std::chrono::seconds(3), 100);
    });
}

QCoro::Task<void> ThreadDetailScreenController::moveLater()
{
    // A move set from outside replaces the model's own entirely, and runs without asking for
    // services or a model.
    if (moveLater_) {
        co_await moveLater_();
        co_return;
    }
    const std::optional<Services> services = services_();
    ThreadDetailViewModel* kept = model();
    if (!services || !kept)
        co_return;
    // Only the tab keeps the model alive: one it drops meanwhile ends the move untouched.
    QCoro::Task<bool> moving = kept->move(ThreadMove::later, services->apiClient);
    co_await std::move(moving);
}

void ThreadDetailScreenController::putBack()
{
    if (isPuttingBack_)
        return;
    // Set before the coroutine starts: the move can end without waiting, for instance while signed
    // out, and a flag raised after that would never be lowered.
    isPuttingBack_ = true;
    emit isPuttingBackChanged();
    detach(
        this,
        [this](Bound bound) -> QCoro::Task<void> {
            // The move reports its own failure; the notice only needs it to have ended.
            std::exception_ptr failure;
            // The failure is caught here, because an exception would skip the lines below and
            // leave putBack() refusing each later call.
            co_await bound(keepingFailure(moveLater(), failure));
            isPuttingBack_ = false;
            emit isPuttingBackChanged();
        },
        QStringLiteral("ThreadDetailScreen"));
}


} // namespace keldra
