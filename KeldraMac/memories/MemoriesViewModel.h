#pragma once

#include "api/models/MemoryItem.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class AppDatabase;
class AppState;
class Clock;

// The memories list: the visible rows of the account's "transcript" table, newest first, kept
// current by an observation of that table, and the list's quick actions (favourite, rename, trash,
// move). Main thread only. Every change of a value is announced by its own signal and by changed().
class MemoriesViewModel : public QObject {
    Q_OBJECT

public:
    explicit MemoriesViewModel(QObject* parent = nullptr);
    // The clock stamps a trash request's deletion time.
    explicit MemoriesViewModel(const Clock& clock, QObject* parent = nullptr);
    ~MemoriesViewModel() override;

    // The list the window's screens share, kept beside the window's state for the whole run and
    // reset at each sign-out; made the first time it is asked for.
    static MemoriesViewModel& shared(AppState& state);

    const std::vector<MemoryItem>& memories() const { return memories_; }
    // True from startObserving() on an empty list until the first result is applied.
    bool isLoading() const { return isLoading_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    const std::optional<QString>& error() const { return error_; }
    // The number of visible memories after the latest result.
    qint64 totalCount() const { return totalCount_; }

    // Set by the owner: the account's database before startObserving(), the client before any action.
    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    void setDatabase(std::shared_ptr<AppDatabase> database);
    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    void setApiClient(std::shared_ptr<APIClient> apiClient);

    // Replaces the list as a result applies it; views and tests may feed it directly.
    void setMemories(std::vector<MemoryItem> memories);
    void setLoading(bool isLoading);

    // Follows the bound database's memories. Skipped without a database, or while an observation of
    // this same database is held (also after it ended on an error, until stopObserving()); another
    // database empties the list first. Cheap to call again.
    void startObserving();
    // Ends the observation; keeps the list.
    void stopObserving();
    // An observation is held (running, or ended on its own and not yet stopped).
    bool isObserving() const { return observation_ != nullptr; }
    // Stops the observation, empties the list and forgets the database and the client.
    void reset();

    // Asks the backend for the first page of memories; the list comes only from the observation,
    // so the reply is dropped and a failure ignored.
    QCoro::Task<void> refresh();

    // Each applies to the first memory with the id and does nothing for an id not listed.
    // Favourite: flips the mark, writes the row and tells the backend; a failure is not reverted.
    void toggleFavorite(QString id);
    // Shows the title at once and writes the row's name; if the backend refuses, the former title
    // and name come back, unless the title was changed again meanwhile. A memory's titles reach the
    // backend one at a time, in the order they were given.
    void rename(QString id, QString title);
    // Hides the memory and trashes it on the backend. A memory the backend does not know loses its
    // local row; any other failure, or a reply that it did not succeed, shows the memory again.
    QCoro::Task<void> moveToTrash(QString id);
    // Moves the memory to the workspace, none for no workspace; the move arrives through sync and
    // a failure is ignored.
    QCoro::Task<void> moveToWorkspace(QString id, std::optional<QString> workspaceId);

signals:
    void memoriesChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void errorChanged();
    void totalCountChanged();
    // After any of the above.
    void changed();

private:
    struct Observation;
    struct PendingRename {
        std::shared_ptr<APIClient> client;
        QString title;
        QString oldTitle;
        std::optional<QString> oldName;
    };

    static QCoro::Task<void> follow(QPointer<MemoriesViewModel> model, std::shared_ptr<Observation> observation);
    void applyResult(std::vector<MemoryItem> items, qsizetype rowCount);
    void noteOwnWrite();
    void setTotalCount(qint64 count);
    void setIsLoadingMore(bool isLoadingMore);
    void setError(std::optional<QString> error);
    MemoryItem* findMemory(const QString& id);
    void restoreMemory(MemoryItem item);
    void sendRenames(const QString& id);
    void revertRename(const QString& id, const QString& failedTitle, const QString& oldTitle,
                      const std::optional<QString>& oldName);

    const Clock& clock_;
    std::vector<MemoryItem> memories_;
    bool isLoading_ = false;
    bool isLoadingMore_ = false;
    std::optional<QString> error_;
    qint64 totalCount_ = 0;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<Observation> observation_;
    std::shared_ptr<AppDatabase> observedDatabase_;
    // The commit of this model's last write to the observed rows: a value read before it would
    // take back what the list already shows, so it waits for the value that follows.
    std::uint64_t ownCommit_ = 0;
    // Per memory, the titles still to send, the one being sent first.
    std::map<QString, std::deque<PendingRename>> pendingRenames_;
};

} // namespace keldra
