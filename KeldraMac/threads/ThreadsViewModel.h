#pragma once

#include "api/models/ThreadListSection.h"
#include "api/models/ThreadMove.h"
#include "api/models/ThreadRefreshChoice.h"
#include "api/models/ThreadsRegenerationStatus.h"
#include "threads/ThreadTrack.h"

#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class AppDatabase;
class AppState;

// The Threads list: the signed-in account's Threads read from the local thread table, newest
// first, kept current while sync changes the table, with the list's server requests and its
// optimistic actions. One shared instance lives beside the window's state for the whole run.
class ThreadsViewModel : public QObject {
    Q_OBJECT

public:
    explicit ThreadsViewModel(QObject* parent = nullptr);
    ~ThreadsViewModel() override;

    // The list the window's screens share, emptied at each sign-out with the next meetings. Made
    // the first time it is asked for; from then on home falls back to its first Thread when there
    // is no digest.
    static ThreadsViewModel& shared(AppState& state);

    // The Threads in list order. Assigning an equal list notifies nobody.
    const std::vector<ThreadTrack>& threads() const { return *threads_; }
    // The same list, shared: it stays as it is when a newer list replaces it, so views may keep
    // pointers into it rather than copies.
    const std::shared_ptr<const std::vector<ThreadTrack>>& sharedThreads() const { return threads_; }
    void setThreads(std::vector<ThreadTrack> threads);

    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading);
    bool isLoadingMore() const { return isLoadingMore_; }
    void setIsLoadingMore(bool loading);
    // Failure text of the last re-index.
    const std::optional<QString>& error() const { return error_; }
    void setError(std::optional<QString> error);
    // Failure text of the last list action; the home screen also sets and clears it.
    const std::optional<QString>& actionError() const { return actionError_; }
    void setActionError(std::optional<QString> error);
    bool isReindexing() const { return isReindexing_; }
    void setIsReindexing(bool reindexing);

    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    void setApiClient(std::shared_ptr<APIClient> client);
    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    void setDatabase(std::shared_ptr<AppDatabase> database);

    // Keeps threads() current from database(); idempotent for one database.
    void startObserving();
    void stopObserving();
    // Back to the state at creation, except isReindexing().
    void reset();
    // Asks the backend once per program run to make icons for Threads that have none.
    void requestIconsIfNeeded();
    // Whether this run has asked for icons already; never cleared.
    static bool iconsRequested() { return iconsRequested_; }

    // How a re-index waits for the rebuild; tests shorten it.
    struct ReindexPolling {
        std::chrono::milliseconds interval = std::chrono::seconds(5);
        qint64 maxPolls = 1440;
    };
    void setReindexPolling(ReindexPolling polling) { reindexPolling_ = polling; }

    // Server requests.
    QCoro::Task<void> refresh();
    QCoro::Task<void> reindex(ThreadRefreshChoice choice);
    QCoro::Task<std::optional<ThreadsRegenerationStatus>> fetchRegenerationStatus();

    // List actions: the change shows at once and is written to the local table, then the backend
    // is asked.
    QCoro::Task<void> archive(QString threadId);
    void restoreLocally(QString threadId);
    void deleteLocally(QString threadId);
    void setArchived(ThreadListSection section, QString threadId, bool archived);
    void toggleFavorite(QString threadId);
    void rename(QString threadId, QString title);
    void setWorkspace(std::optional<QString> workspaceId, QString threadId);
    QCoro::Task<void> moveThread(QString threadId, std::optional<ThreadListSection> optimisticSection,
                                 ThreadMove move);
    QCoro::Task<void> resolveThread(QString threadId, std::optional<ThreadListSection> optimisticSection);
    QCoro::Task<void> unresolveThread(QString threadId,
                                      std::optional<ThreadListSection> optimisticSection);

    // The first Thread of the active tab's home scope, which home shows when there is no digest.
    std::optional<ThreadTrack> digestTrack(const AppState& state) const;

signals:
    void threadsChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void errorChanged();
    void actionErrorChanged();
    void isReindexingChanged();
    void apiClientChanged();
    void databaseChanged();

private:
    struct Observation;

    static QCoro::Task<void> follow(QPointer<ThreadsViewModel> model, std::shared_ptr<Observation> observation);

    std::shared_ptr<const std::vector<ThreadTrack>> threads_ = std::make_shared<const std::vector<ThreadTrack>>();
    bool isLoading_ = false;
    bool isLoadingMore_ = false;
    std::optional<QString> error_;
    std::optional<QString> actionError_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<AppDatabase> database_;
    // The running observation and the database it reads; kept after the observation failed, so
    // that starting again on the same database stays a no-op.
    std::shared_ptr<Observation> observationTask_;
    std::shared_ptr<AppDatabase> observedDatabase_;
    bool isReindexing_ = false;
    ReindexPolling reindexPolling_;

    static inline bool iconsRequested_ = false;
};

} // namespace keldra
