/*
 * Drives the loads behind the home list while the screen is shown, passing API client, cache and
 * database to shared view models. Each home load carries an identity of request count and active
 * account; a change in either starts a new run, and a run counter lets older ones notice they are
 * outdated. The database watch is separate, so a new request or account switch does not touch it.
 */
#include "home/HomeListLoader.h"

#include "app/AccountState.h"
#include "app/AppDependencies.h"
#include "auth/AuthState.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "home/HomeViewModel.h"
#include "storage/CacheManagerProvider.h"
#include "sync/ShapeSyncManager.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "threads/ThreadsViewModel.h"

namespace keldra {

namespace {

AuthState::UserProfile userProfile(const BootstrapResponse::Profile& profile)
{
    return {.id = profile.id,
            .firstName = profile.firstName,
            .lastName = profile.lastName,
            .email = profile.email,
            .picture = profile.picture};
}

} // namespace

HomeListLoader::HomeListLoader(MacViewEnvironment env, QObject* parent)
    : QObject(parent)
    , env_(std::move(env))
{
    // The account list can change without the active account changing; comparing identities keeps
    // such changes from restarting the load.
    connect(&env_.authState, &AuthState::accountListChanged, this, [this] {
        if (running_ && homeIdentity_ != homeLoadIdentity())
            restartHomeLoad();
    });
}

void HomeListLoader::start()
{
    running_ = true;
    restartHomeLoad();
    loadArchivedAndMeetings();
    restartObservationWatch();
}

void HomeListLoader::stop()
{
    // Raising the run counter makes a suspended homeLoad fail its next stillCurrent check, though
    // nothing cancels it directly.
    running_ = false;
    ++homeRun_;
    homeIdentity_.reset();
    disconnect(databaseWatch_);
}

void HomeListLoader::requestLoad()
{
    // Counted even while stopped, so the next start() sees a value above 0 and forces its loads.
    ++loadRequestID_;
    emit loadRequestIDChanged();
    if (!running_)
        return;
    restartHomeLoad();
    loadArchivedAndMeetings();
}

// Both follow the request counter only: an account switch restarts the home load alone.
void HomeListLoader::loadArchivedAndMeetings()
{
    const std::shared_ptr<APIClient> api = env_.apiClient();
    if (!api)
        return;
    ArchivedThreadsModel& archived = ArchivedThreadsModel::shared(env_.appState);
    archived.setApi(api);
    detach(this, [&archived](Bound) { return archived.load(); }, QStringLiteral("[Home]"));
    const bool force = loadRequestID_ > 0;
    detach(
        this,
        [api, force](Bound) {
            return ThreadNextMeetingsStore::shared().refresh(api, force, Clock::system().now());
        },
        QStringLiteral("[Home]"));
}

HomeLoad HomeListLoader::homeLoadIdentity() const
{
    return {.request = loadRequestID_, .account = activeKey()};
}

std::optional<QString> HomeListLoader::activeKey() const
{
    const std::optional<Account> active = env_.authState.accountList().activeAccount();
    return active ? std::optional(active->key) : std::nullopt;
}

void HomeListLoader::restartHomeLoad()
{
    // Stored before the load is launched, so account list signals arriving during the run compare
    // against the identity it serves.
    const HomeLoad identity = homeLoadIdentity();
    homeIdentity_ = identity;
    detach(this, [this, identity](Bound bound) { return homeLoad(identity, bound); }, QStringLiteral("[Home]"));
}

QCoro::Task<void> HomeListLoader::homeLoad(HomeLoad identity, Bound bound)
{
    // Taken before the early return below, so signing out also retires an older run still waiting.
    const quint64 run = ++homeRun_;
    const AppDependencies* deps = env_.deps ? env_.deps() : nullptr;
    // Signed out there is nothing to load, and a request would only meet a refusal.
    if (!deps || !identity.account)
        co_return;
    HomeViewModel& home = HomeViewModel::shared(env_.appState);
    ThreadsViewModel& threads = ThreadsViewModel::shared(env_.appState);
    home.setApiClient(deps->apiClient());
    home.setCacheManager(CacheManagerProvider::shared().manager());
    threads.setApiClient(deps->apiClient());

    const std::optional<QString> key = activeKey();
    const std::optional<QString>& loaded = env_.account.homeLoadedAccount();
    // With A loaded and B now active this is true, forcing the load even at request 0; when
    // nothing was loaded yet it is false.
    const bool accountChanged = loaded && loaded != key;
    co_await bound(home.load(identity.request > 0 || accountChanged));
    // If run 3 is waiting when run 4 begins, homeRun_ is 4 and run 3 stops here without recording
    // its account.
    const auto stillCurrent = [&] { return run == homeRun_ && activeKey() == key; };
    if (!stillCurrent())
        co_return;
    // Recorded only after the load returns for a still current run, since the next run's
    // accountChanged relies on it.
    env_.account.setHomeLoadedAccount(key);
    if (loadRequestID_ > 0) {
        co_await bound(threads.refresh());
        if (!stillCurrent())
            co_return;
    }
    if (const std::optional<BootstrapResponse::Profile>& profile = home.profile())
        co_await bound(env_.authState.updateAccount(userProfile(*profile)));
}

void HomeListLoader::restartObservationWatch()
{
    // Dropping the previous connection first keeps a repeated start() from calling observeDatabase
    // twice per signal.
    disconnect(databaseWatch_);
    if (const std::shared_ptr<ShapeSyncManager> sync = env_.shapeSyncManager())
        databaseWatch_ = connect(sync.get(), &ShapeSyncManager::databaseChanged, this, &HomeListLoader::observeDatabase);
    // The signal reports later changes only, so a database that is already open is picked up here.
    observeDatabase();
}

void HomeListLoader::observeDatabase()
{
    const std::shared_ptr<ShapeSyncManager> sync = env_.shapeSyncManager();
    if (!sync || !sync->database())
        return;
    ThreadsViewModel& threads = ThreadsViewModel::shared(env_.appState);
    threads.setDatabase(sync->database());
    threads.startObserving();
}

} // namespace keldra
