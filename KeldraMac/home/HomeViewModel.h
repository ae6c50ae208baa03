#pragma once

#include "api/models/BootstrapResponse.h"
#include "api/models/RecentItem.h"
#include "api/models/UserStatsResponse.h"
#include "api/models/WorkspaceItem.h"

#include <QObject>
#include <QCoroTask>

#include <memory>
#include <vector>

namespace keldra {

class APIClient;
class AppDatabase;
class AppState;
class CacheManager;

// The home page: the account's bootstrap (profile, recently opened items, Thread count) and its
// workspaces. Concurrent loads share one request, and a load superseded by a forced one applies
// nothing more. The conversations' observation arrives with the home page.
class HomeViewModel : public QObject {
    Q_OBJECT

public:
    explicit HomeViewModel(QObject* parent = nullptr);

    // The home list the window's screens share, kept beside the window's state for the whole run and
    // emptied of the account's data at each sign-out; made the first time it is asked for.
    static HomeViewModel& shared(AppState& state);

    const std::vector<RecentItem>& recents() const { return recents_; }
    void setRecents(std::vector<RecentItem> recents);

    const std::vector<WorkspaceItem>& workspaces() const { return workspaces_; }
    void setWorkspaces(std::vector<WorkspaceItem> workspaces);

    const std::optional<BootstrapResponse::Profile>& profile() const { return profile_; }
    void setProfile(std::optional<BootstrapResponse::Profile> profile);
    // The user's profile statistics; a failed read keeps the earlier ones.
    const std::optional<UserStatsResponse>& profileStats() const { return profileStats_; }
    void setProfileStats(std::optional<UserStatsResponse> stats);
    qint64 threadCount() const { return threadCount_; }
    void setThreadCount(qint64 count);
    // True while a bootstrap request runs with no recents to show.
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading);
    // Failure text of the last bootstrap request, kept only while there are no recents to show.
    const std::optional<QString>& error() const { return error_; }
    void setError(std::optional<QString> error);
    bool hasLoadedOnce() const { return hasLoadedOnce_; }
    // A bootstrap load runs, workspaces included.
    bool isBootstrapLoadInFlight() const { return isBootstrapLoadInFlight_; }

    // Set by the owning screen before each load; without a client nothing loads.
    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    void setApiClient(std::shared_ptr<APIClient> client) { apiClient_ = std::move(client); }
    const std::shared_ptr<CacheManager>& cacheManager() const { return cacheManager_; }
    void setCacheManager(std::shared_ptr<CacheManager> manager) { cacheManager_ = std::move(manager); }

    // Loads the bootstrap, then the profile statistics and the workspaces together. Unforced, it returns at once after the first
    // applied reply; a call while a load runs joins it, and a forced one supersedes an unforced
    // load with one forced load right after it. Never throws.
    QCoro::Task<void> load(bool force);

    // Keeps the first item of each type and id, in order.
    static std::vector<RecentItem> deduplicatedRecents(const std::vector<RecentItem>& recents);

    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    void setDatabase(std::shared_ptr<AppDatabase> database);

    // Cancels and forgets the observation of the conversations; none runs yet.
    void stopConversationObservation() {}
    // Stops the observation and forgets the database and the conversations among the recents.
    void resetForSignOut();

signals:
    void recentsChanged();
    void profileChanged();
    void threadCountChanged();
    void isLoadingChanged();
    void errorChanged();
    void workspacesChanged();
    void profileStatsChanged();
    void databaseChanged();
    // A bootstrap load ended; queued, so that a follow-up forced load starts before waiters resume.
    void bootstrapLoadFinished();

private:
    QCoro::Task<void> waitForBootstrapLoad();
    QCoro::Task<void> performBootstrapLoad(std::shared_ptr<APIClient> client,
                                           std::shared_ptr<CacheManager> cache, quint64 generation);
    void finishBootstrapLoad(quint64 generation);
    bool isCurrent(quint64 generation) const { return generation == bootstrapLoadGeneration_; }
    QCoro::Task<void> loadStatsAndWorkspaces(std::shared_ptr<APIClient> client);

    std::vector<RecentItem> recents_;
    std::optional<BootstrapResponse::Profile> profile_;
    qint64 threadCount_ = 0;
    std::optional<UserStatsResponse> profileStats_;
    std::vector<WorkspaceItem> workspaces_;
    bool isLoading_ = false;
    std::optional<QString> error_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<CacheManager> cacheManager_;
    std::shared_ptr<AppDatabase> database_;
    bool hasLoadedOnce_ = false;
    bool isBootstrapLoadInFlight_ = false;
    bool isCurrentBootstrapLoadForced_ = false;
    bool pendingForcedBootstrapReload_ = false;
    quint64 bootstrapLoadGeneration_ = 0;
};

} // namespace keldra
