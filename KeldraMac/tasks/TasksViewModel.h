#pragma once

#include "tasks/TaskItem.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

class APIClient;
class AppDatabase;
struct UpdateTaskRequest;

// The task list of one window tab. The list comes only from the local task table, newest first; a
// change goes to the list at once, then to the task's row, then to the backend in the background,
// whose answer and failures are not used.
class TasksViewModel : public QObject {
    Q_OBJECT

public:
    // How long a completed task stays in recentlyCompletedIds; the default waits on a timer.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    explicit TasksViewModel(QObject* parent = nullptr);
    ~TasksViewModel() override;

    const std::vector<TaskItem>& tasks() const { return tasks_; }
    bool isLoading() const { return isLoading_; }
    bool isLoadingMore() const { return false; }
    const std::optional<QString>& error() const { return error_; }
    int totalCount() const { return totalCount_; }
    const QString& activeFilter() const { return activeFilter_; }
    const QString& searchText() const { return searchText_; }
    const std::set<QString>& recentlyCompletedIds() const { return recentlyCompletedIds_; }
    static const QStringList& filters();
    // The live rows of the task table, newest first, as items; only the columns an item carries
    // are read. Runs on the database's reader, away from the main thread.
    static std::vector<TaskItem> fetchTaskItems(SQLite::Database& db);

    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    // Each assignment notifies, even of the same value: the owner hands both over at every showing.
    void setApiClient(std::shared_ptr<APIClient> client);
    void setDatabase(std::shared_ptr<AppDatabase> database);
    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }

    // One observation at a time; none without a database. While the list is empty it is loading
    // until the first result.
    void startObserving();
    // Ends the observation and forgets it, so the next startObserving() starts again; the list stays.
    void cancelObservation();
    bool isObserving() const { return observation_ != nullptr; }

    // Each changes the first task with the id, then its row, then the backend; an unknown id does
    // nothing.
    void toggleCompleted(QString id);
    void setPriority(TaskPriority priority, QString id);
    void setDueDate(std::optional<Timestamp> dueDate, QString id);
    void toggleFavorite(QString id);
    // The title as given: no trimming, an empty one is accepted.
    void setTitle(QString title, QString id);
    // Removes every task with the id from the list and asks the backend; the row stays until sync
    // marks it deleted. Ends when the backend has answered.
    QCoro::Task<void> deleteTask(QString id);

signals:
    void tasksChanged();
    void isLoadingChanged();
    void totalCountChanged();
    void recentlyCompletedIdsChanged();
    void apiClientChanged();
    void databaseChanged();

private:
    struct Observation;

    TaskItem* findTask(const QString& id);
    void setTasks(std::vector<TaskItem> tasks);
    void setLoading(bool loading);
    void setRecentlyCompletedIds(std::set<QString> ids);
    void applyResult(std::vector<TaskItem> items);
    QCoro::Task<void> follow(std::shared_ptr<Observation> observation);
    void forgetCompletionLater(const QString& id);
    // Writes one column of the task's row; a failed write is dropped.
    void writeColumn(const char* column, const std::optional<QString>& value, const QString& id);
    void writeFlag(const char* column, bool value, const QString& id);
    void sendUpdate(const QString& id, UpdateTaskRequest request);

    std::vector<TaskItem> tasks_;
    bool isLoading_ = false;
    std::optional<QString> error_;
    int totalCount_ = 0;
    QString activeFilter_ = QStringLiteral("All Tasks");
    QString searchText_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<Observation> observation_;
    // The commit of this model's last write to the observed rows: a value read before it would
    // take back what the list already shows, so it waits for the value that follows.
    std::uint64_t ownCommit_ = 0;
    std::set<QString> recentlyCompletedIds_;
    Sleep sleep_;
};

} // namespace keldra
