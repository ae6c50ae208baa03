/*
 * Builds the backend services as one shared graph and switches that graph between accounts.
 * activate() opens the account's database, hands it to the shape sync and launches two background
 * tasks. deactivate() stops the syncs, clears what was kept for the account and closes the
 * database. Whether an account is active is read from the shape sync; activeFolder_ tells which
 * one.
 */
#include "app/AppDependencies.h"

#include "services/AssetsService.h"
#include "services/MemoriesService.h"
#include "services/TasksService.h"
#include "services/ThreadsService.h"

#include "api/APIClient.h"
#include "api/APITransport.h"
#include "api/RequestBuilder.h"
#include "app/DeviceTimeZoneReporter.h"
#include "audio/AudioChunkProcessor.h"
#include "auth/Account.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"
#include "services/ThreadsRegenerationViewModel.h"
#include "services/MacWorkLinks.h"

namespace keldra {

namespace {

constexpr char tag[] = "AppDependencies";
// Both intervals have the same type, so swapping them in the constructor call would compile
// without a word.
constexpr std::chrono::seconds regenerationBusyInterval{3};
constexpr std::chrono::seconds regenerationIdleInterval{20};

} // namespace

// Members are initialised in the order the class declares them, and each service takes only
// members declared before it. Moving a declaration could hand a service a pointer that is not set
// yet.
AppDependencies::AppDependencies(std::shared_ptr<TokenStore> tokenStore, std::shared_ptr<OAuthService> oauthService,
                                 OAuthTokenProvider::AuthFailureHandler onAuthFailure)
    : tokenStore_(std::move(tokenStore))
    , oauthService_(std::move(oauthService))
    , tokenProvider_(std::make_shared<OAuthTokenProvider>(tokenStore_, oauthService_, std::move(onAuthFailure)))
    , requestBuilder_(std::make_shared<RequestBuilder>(tokenProvider_, tokenStore_))
    , apiTransport_(std::make_shared<APITransport>(requestBuilder_, tokenProvider_))
    , apiClient_(std::make_shared<APIClient>(apiTransport_, requestBuilder_))
    , tasksService_(std::make_shared<TasksService>(apiTransport_))
    , memoriesService_(std::make_shared<MemoriesService>(apiTransport_))
    , assetsService_(std::make_shared<AssetsService>(apiTransport_))
    , threadsService_(std::make_shared<ThreadsService>(apiTransport_))
    , threadsRegeneration_(std::make_shared<ThreadsRegenerationViewModel>(apiClient_, regenerationBusyInterval,
                                                                          regenerationIdleInterval))
    , shapeSyncManager_(std::make_shared<ShapeSyncManager>())
{
}

bool AppDependencies::isActive() const
{
    return shapeSyncManager_->database() != nullptr;
}

void AppDependencies::activate(const Account& account) const
{
    if (isActive()) {
        // The folder decides what counts as the same account: with folder A active, A returns
        // here, while B goes through deactivate() first.
        if (activeFolder_ == account.databaseFolder)
            return;
        deactivate();
    }
    AudioChunkProcessor::setAccountKey(account.key);
    std::shared_ptr<AppDatabase> database;
    try {
        database = AppDatabase::open(account.databaseFolder, account.server);
    } catch (const std::exception&) {
        return;
    }
    shapeSyncManager_->setDatabase(std::move(database), requestBuilder_, tokenProvider_);
    // Set only once a database is bound, since a later activate() compares against it.
    activeFolder_ = account.databaseFolder;
    // Neither task is awaited or cancelled: each handles its own failures.
    detach([api = apiClient_, userId = account.userId]() -> QCoro::Task<void> {
        co_await DeviceTimeZoneReporter::reportIfNeeded(*api, userId);
    }, QLatin1String(tag));
    detach([api = apiClient_, key = account.key]() -> QCoro::Task<void> {
        co_await MacWorkLinks::sync(api, key, Defaults::shared());
    }, QLatin1String(tag));
}

void AppDependencies::deactivate() const
{
    // Holds its own reference, so the database can still be closed after the syncs have stopped.
    // When it is null the rest of the reset still runs.
    const std::shared_ptr<AppDatabase> database = shapeSyncManager_->database();
    // The syncs write into the database: it closes only once they have returned.
    shapeSyncManager_->stopAll();
    shapeSyncManager_->waitForStoppedSyncs();
    threadsRegeneration_->setStatus(std::nullopt);
    threadsRegeneration_->setLoadError(std::nullopt);
    threadsRegeneration_->setStartError(std::nullopt);
    AudioChunkProcessor::setAccountKey(std::nullopt);
    activeFolder_.clear();
    if (!database)
        return;
    // A failing close is swallowed, so an activation that is switching accounts still goes on to
    // open the next database.
    try {
        database->dbQueue()->close();
    } catch (const std::exception&) {
    }
}

} // namespace keldra
