/*
 * Keeps the home page's state and lets one bootstrap load run at a time, with later callers
 * waiting for it or asking for a forced repeat. A load shows cached data first if there are no
 * recents, then applies the server's reply, stores it in the cache and finally fetches statistics
 * and workspaces. A generation number, compared after the waits that precede applying bootstrap
 * data, makes a superseded load drop its cached data or reply. The setters emit only on a real
 * change, so they can be called with values that are already held.
 */
#include "home/HomeViewModel.h"

#include "api/APIError.h"
#include "api/catalog/HomeEndpoints.h"
#include "app/AppState.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "logging/RemoteLog.h"
#include "storage/CacheManager.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QtConcurrent/QtConcurrentRun>

#include <set>

namespace keldra {

namespace {

// The list is moved into the pool's task, so the worker shares no data with the model; the
// function it calls is static and touches no member.
QCoro::Task<std::vector<RecentItem>> deduplicatedRecentsInBackground(std::vector<RecentItem> recents)
{
    QFuture<std::vector<RecentItem>> computing =
        QtConcurrent::run([recents = std::move(recents)] { return HomeViewModel::deduplicatedRecents(recents); });
    co_return co_await computing;
}

// A known Error brings its own text for the user; other exceptions get the general sentence, so
// their technical wording does not reach the page.
QString failureText(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const Error*>(&error))
        return known->userMessage();
    return QStringLiteral("The home page could not be loaded.");
}

// The pointer must not be null, since rethrowing a null one is undefined; both callers test it
// first. The last catch covers thrown values that are not standard exceptions.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return failureText(error);
    } catch (...) {
        return QStringLiteral("The home page could not be loaded.");
    }
}

// A failed side read keeps its old value and goes to the structured log; a cancelled one is no failure.
void logSideReadFailure(const QString& message, const std::exception_ptr& failure)
{
    if (!failure || isCancellation(failure))
        return;
    printLine(lcApp, QtWarningMsg, QStringLiteral("[Home] ") + message + QStringLiteral(": ") + failureText(failure));
    if (const auto log = RemoteLog::current())
        log->logFields(RemoteLog::Level::warning, message, QStringLiteral("Home"),
                       {{QStringLiteral("error"), describe(failure)}});
}

// Both the client and the endpoints object live in this coroutine's frame, so they last until the
// reply is in.
QCoro::Task<BootstrapResponse> fetchBootstrap(std::shared_ptr<APIClient> client)
{
    const HomeEndpoints endpoints(*client);
    co_return co_await endpoints.bootstrap();
}

// A reply kept apart from the frame that asked for it: a request that runs on while another is
// awaited outlives that frame when the model goes meanwhile, and must not write into it. The client
// it asks through lives as long as it does.
template <typename T>
struct KeptReply {
    // Once keepReply has finished, one of the two is set: the value when the step returned, the
    // failure when it threw.
    std::optional<T> value;
    std::exception_ptr failure;
};

// Nothing is thrown to the awaiting side; the outcome is read from the shared reply. This lets the
// two side requests fail independently of each other.
template <typename T>
QCoro::Task<void> keepReply(QCoro::Task<T> step, std::shared_ptr<KeptReply<T>> kept, std::shared_ptr<APIClient>)
{
    try {
        kept->value = co_await std::move(step);
    } catch (...) {
        kept->failure = std::current_exception();
    }
}

} // namespace

HomeViewModel::HomeViewModel(QObject* parent)
    : QObject(parent)
{
}

HomeViewModel& HomeViewModel::shared(AppState& state)
{
    // The model is created as a direct child of the state, so this search finds it on later calls,
    // and the state deletes it along with itself.
    if (auto* existing = state.findChild<HomeViewModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* model = new HomeViewModel(&state);
    connect(&state, &AppState::signedOut, model, &HomeViewModel::resetForSignOut);
    return *model;
}

void HomeViewModel::resetForSignOut()
{
    stopConversationObservation();
    setDatabase(nullptr);
    // Works on a copy, so that setRecents can compare it with the held list and emit only if a
    // conversation was in fact removed.
    std::vector<RecentItem> recents = recents_;
    std::erase_if(recents, [](const RecentItem& item) { return item.type == QLatin1String("conversation"); });
    setRecents(std::move(recents));
}

// At most one caller runs the request; others wait. Example: an unforced load runs as generation 5
// and a forced call arrives. That call sets the pending flag and moves the generation to 6, so the
// first load applies no reply. When the first load ends it sees the flag, goes round the loop as
// forced and runs as generation 7.
QCoro::Task<void> HomeViewModel::load(bool force)
{
    const Bound bound(this);
    bool forced = force;
    for (;;) {
        // Tested on every round, because the client may have been replaced or cleared while this
        // call waited.
        if ((hasLoadedOnce_ && !forced) || !apiClient_)
            co_return;
        std::shared_ptr<APIClient> client = apiClient_;
        std::shared_ptr<CacheManager> cache = cacheManager_;
        if (isBootstrapLoadInFlight_) {
            // A forced call that meets a forced load simply joins it; only an unforced load is
            // superseded.
            if (forced && !isCurrentBootstrapLoadForced_) {
                pendingForcedBootstrapReload_ = true;
                ++bootstrapLoadGeneration_;
            }
            co_await bound(waitForBootstrapLoad());
            // Normally the superseded load has already started the forced run and cleared the
            // flag. It is still set if that run could not start, for instance because the client
            // was cleared, and then this call tries again from the top.
            if (forced && pendingForcedBootstrapReload_)
                continue;
            co_return;
        }
        // No wait lies between the test above and this line, so two callers cannot both start a
        // request.
        isBootstrapLoadInFlight_ = true;
        isCurrentBootstrapLoadForced_ = forced;
        pendingForcedBootstrapReload_ = false;
        const quint64 generation = ++bootstrapLoadGeneration_;
        co_await bound(performBootstrapLoad(std::move(client), std::move(cache), generation));
        const bool again = pendingForcedBootstrapReload_;
        finishBootstrapLoad(generation);
        if (!again)
            co_return;
        forced = true;
    }
}

QCoro::Task<void> HomeViewModel::waitForBootstrapLoad()
{
    co_await qCoro(this, &HomeViewModel::bootstrapLoadFinished);
}

// Each wait gives a forced call the chance to supersede this load, so the generation is tested
// again before the profile or the recents are applied.
QCoro::Task<void> HomeViewModel::performBootstrapLoad(std::shared_ptr<APIClient> client,
                                                      std::shared_ptr<CacheManager> cache, quint64 generation)
{
    // The model may go with its owner while a step is awaited; the load then ends there.
    const Bound bound(this);
    const auto mayGoOn = [&] { return isCurrent(generation); };
    // The cache only fills an empty page; recents already shown are not replaced by older stored
    // ones.
    if (recents_.empty() && cache) {
        std::optional<CacheManager::Bootstrap> cached = co_await bound(cache->loadBootstrap());
        if (cached) {
            if (!mayGoOn())
                co_return;
            std::vector<RecentItem> cachedRecents = cached->second;
            std::vector<RecentItem> recents =
                co_await bound(deduplicatedRecentsInBackground(std::move(cachedRecents)));
            if (!mayGoOn())
                co_return;
            setProfile(cached->first);
            setRecents(std::move(recents));
        }
    }
    if (!mayGoOn())
        co_return;
    // The loading state is shown only when neither memory nor cache had recents; otherwise the
    // refresh runs quietly behind the list.
    setIsLoading(recents_.empty());
    setError(std::nullopt);

    std::optional<BootstrapResponse> reply;
    std::exception_ptr failure;
    co_await bound(keepingFailure(fetchBootstrap(client), reply, failure));
    if (failure) {
        // A cancelled request is no failure to show.
        if (mayGoOn() && recents_.empty() && !isCancellation(failure))
            setError(failureText(failure));
        // hasLoadedOnce_ stays as it was, so after a failed first load the next unforced call
        // tries again.
        co_return;
    }
    // A copy is deduplicated, because the list as received is still needed for the cache below.
    std::vector<RecentItem> replyRecents = reply->recents;
    std::vector<RecentItem> recents = co_await bound(deduplicatedRecentsInBackground(std::move(replyRecents)));
    if (!mayGoOn())
        co_return;
    setProfile(reply->profile);
    setThreadCount(reply->threadCount.value_or(0));
    setRecents(std::move(recents));
    // From here on an unforced call returns at once, even while the statistics and workspaces are
    // still being fetched.
    hasLoadedOnce_ = true;
    if (cache) {
        BootstrapResponse::Profile profile = reply->profile;
        std::vector<RecentItem> received = reply->recents;
        co_await bound(cache->saveBootstrap(std::move(profile), std::move(received)));
    }
    auto following = loadStatsAndWorkspaces(std::move(client));
    co_await bound(std::move(following));
}

// Both requests start at once; the statistics are applied first, each only when it arrived.
QCoro::Task<void> HomeViewModel::loadStatsAndWorkspaces(std::shared_ptr<APIClient> client)
{
    const Bound bound(this);
    const HomeEndpoints endpoints(*client);
    auto stats = std::make_shared<KeptReply<UserStatsResponse>>();
    auto workspaces = std::make_shared<KeptReply<WorkspacesResponse>>();
    // QCoro tasks start running when they are created, so the second request is already under way
    // while the first is awaited. Creating it after the first wait would make them run one after
    // the other.
    auto readingStats = keepReply(endpoints.profileStats(), stats, client);
    auto readingWorkspaces = keepReply(endpoints.workspaces(), workspaces, client);
    co_await bound(std::move(readingStats));
    // A failed read never reaches the setter, so the statistics of an earlier load stay in place.
    if (stats->value)
        setProfileStats(std::move(stats->value));
    else
        logSideReadFailure(QStringLiteral("Failed to load profile stats"), stats->failure);
    co_await bound(std::move(readingWorkspaces));
    if (workspaces->value)
        setWorkspaces(std::move(workspaces->value->items));
    else
        logSideReadFailure(QStringLiteral("Failed to load workspaces"), workspaces->failure);
}

void HomeViewModel::setProfileStats(std::optional<UserStatsResponse> stats)
{
    if (stats == profileStats_)
        return;
    profileStats_ = std::move(stats);
    emit profileStatsChanged();
}

// Called once performBootstrapLoad has ended, whether it applied data, failed or was superseded.
void HomeViewModel::finishBootstrapLoad(quint64 generation)
{
    isBootstrapLoadInFlight_ = false;
    isCurrentBootstrapLoadForced_ = false;
    // A superseded load must not end the loading state, since the forced load that follows decides
    // it anew.
    if (isCurrent(generation))
        setIsLoading(false);
    // The signal goes out from the event loop, after this call has returned. Qt drops the queued
    // call if the model is destroyed before then.
    QMetaObject::invokeMethod(this, &HomeViewModel::bootstrapLoadFinished, Qt::QueuedConnection);
}

std::vector<RecentItem> HomeViewModel::deduplicatedRecents(const std::vector<RecentItem>& recents)
{
    std::set<QString> seen;
    std::vector<RecentItem> kept;
    for (const RecentItem& item : recents) {
        // Type and id together form the key, so "thread:7" and "conversation:7" are both kept
        // while a second "thread:7" is dropped. insert reports whether the key was new.
        if (seen.insert(item.type + u':' + item.id).second)
            kept.push_back(item);
    }
    return kept;
}

void HomeViewModel::setProfile(std::optional<BootstrapResponse::Profile> profile)
{
    if (profile == profile_)
        return;
    profile_ = std::move(profile);
    emit profileChanged();
}

void HomeViewModel::setThreadCount(qint64 count)
{
    if (count == threadCount_)
        return;
    threadCount_ = count;
    emit threadCountChanged();
}

void HomeViewModel::setIsLoading(bool loading)
{
    if (loading == isLoading_)
        return;
    isLoading_ = loading;
    emit isLoadingChanged();
}

void HomeViewModel::setError(std::optional<QString> error)
{
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

void HomeViewModel::setRecents(std::vector<RecentItem> recents)
{
    if (recents == recents_)
        return;
    recents_ = std::move(recents);
    emit recentsChanged();
}

void HomeViewModel::setWorkspaces(std::vector<WorkspaceItem> workspaces)
{
    if (workspaces == workspaces_)
        return;
    workspaces_ = std::move(workspaces);
    emit workspacesChanged();
}

void HomeViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    // Compares the pointers, not the databases: another object counts as a change even if it holds
    // the same data.
    if (database == database_)
        return;
    database_ = std::move(database);
    emit databaseChanged();
}

} // namespace keldra
