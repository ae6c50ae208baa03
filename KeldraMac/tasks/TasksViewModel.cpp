/*
 * Shows the local task table as a live list and carries the user's edits to it. startObserving()
 * runs follow(), which hands each accepted read to applyResult(). An edit changes the item in the
 * list, writes its row and sends a detached request. The write's commit is kept in ownCommit_, by
 * which follow() tells reads made before the edit from those that contain it. Deleting differs: it
 * touches the list and the backend but not the row.
 */
#include "tasks/TasksViewModel.h"

#include "api/APIClient.h"
#include "api/catalog/AccountEndpoints.h"
#include "api/catalog/AdapterEndpoints.h"
#include "core/Detached.h"
#include "core/TimerSleep.h"
#include "core/StoreIfChanged.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/RowReader.h"
#include "storage/TaskRecord.h"
#include "storage/ValueObservation.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>


#include <algorithm>

namespace keldra {

namespace {

// Converted to the milliseconds that Sleep takes, so sleep_ is called with 2000.
constexpr auto completionShown = std::chrono::seconds(2);
const QString tasksTag = QStringLiteral("TasksViewModel");

} // namespace

// Static and free of model state, so Observation can pass it as the fetch. Rows with a deletedAt
// are left out, which is how a deleted task leaves the list for good.
std::vector<TaskItem> TasksViewModel::fetchTaskItems(SQLite::Database& db)
{
    SQLite::Statement select(db, "SELECT id, name, status, priority, tags, dueDate, isFavorite, memoryId, transcriptId, "
                                 "workspaceId FROM \"task\" WHERE \"deletedAt\" IS NULL ORDER BY \"createdAt\" DESC");
    // One reader serves all rows: it reads whichever row the statement currently stands on.
    const RowReader reader(select);
    std::vector<TaskItem> items;
    while (select.executeStep()) {
        TaskRecord row;
        row.id = reader.text("id");
        row.name = reader.text("name");
        row.status = reader.text("status");
        row.priority = reader.optionalText("priority");
        row.tags = reader.optionalText("tags");
        row.dueDate = reader.optionalText("dueDate");
        row.isFavorite = reader.flag("isFavorite");
        row.memoryId = reader.optionalText("memoryId");
        row.transcriptId = reader.optionalText("transcriptId");
        row.workspaceId = reader.optionalText("workspaceId");
        items.push_back(TaskItem::fromRecord(row));
    }
    return items;
}

namespace {

// The backend's answer is not used and its failures are not reported: the local change stands.
void sendDropped(std::function<QCoro::Task<void>()> request)
{
    // Detached without an owner, unlike the other tasks here, so the request is not tied to the
    // model's life. It must therefore carry its client and values itself and not use the model.
    detach([request = std::move(request)]() -> QCoro::Task<void> {
        try {
            co_await request();
        } catch (const std::exception&) {
        }
    }, tasksTag);
}

} // namespace

// Shared by the model and the running follow(), so it outlives whichever lets go first.
struct TasksViewModel::Observation {
    explicit Observation(const AppDatabase& database) : values(database.dbQueue(), &TasksViewModel::fetchTaskItems) {}

    ValueObservation<std::vector<TaskItem>> values;
    bool cancelled = false;
};

TasksViewModel::TasksViewModel(QObject* parent) : QObject(parent), sleep_(timerSleep) {}

TasksViewModel::~TasksViewModel()
{
    cancelObservation();
}

const QStringList& TasksViewModel::filters()
{
    static const QStringList names{QStringLiteral("All Tasks"), QStringLiteral("Today"), QStringLiteral("Upcoming"),
                                   QStringLiteral("Completed")};
    return names;
}

void TasksViewModel::setApiClient(std::shared_ptr<APIClient> client)
{
    apiClient_ = std::move(client);
    emit apiClientChanged();
}

void TasksViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    database_ = std::move(database);
    emit databaseChanged();
}

void TasksViewModel::setTasks(std::vector<TaskItem> tasks)
{
    // Edits made in place do not pass through here and emit tasksChanged themselves, as there is
    // no old list left to compare with.
    if (storeIfChanged(tasks_, std::move(tasks)))
        emit tasksChanged();
}

void TasksViewModel::setLoading(bool loading)
{
    if (storeIfChanged(isLoading_, loading))
        emit isLoadingChanged();
}

void TasksViewModel::setRecentlyCompletedIds(std::set<QString> ids)
{
    if (storeIfChanged(recentlyCompletedIds_, std::move(ids)))
        emit recentlyCompletedIdsChanged();
}

void TasksViewModel::startObserving()
{
    if (!database_ || observation_)
        return;
    observation_ = std::make_shared<Observation>(*database_);
    // Writes made before this observation must not hold back its first value.
    ownCommit_ = 0;
    // The loop gets its own pointer, so cancelObservation() can empty the member without
    // destroying the observation the loop is waiting on.
    detach(this, [this, observation = observation_](Bound) { return follow(observation); }, tasksTag);
    if (tasks_.empty())
        setLoading(true);
}

// An error of the observation ends the loop silently and leaves the list and the observation as
// they are.
QCoro::Task<void> TasksViewModel::follow(std::shared_ptr<Observation> observation)
{
    const Bound bound(this);
    while (true) {
        std::optional<std::shared_ptr<const std::vector<TaskItem>>> items;
        std::exception_ptr failure;
        // The outcome lands in items or failure instead of being thrown, so one test below covers
        // an error, a missing value and a cancellation during the wait.
        auto next = keepingFailure(observation->values.next(), items, failure);
        co_await bound(std::move(next));
        if (failure || !items || !*items || observation->cancelled)
            co_return;
        // If the last own write was commit 12, a value that has seen only 11 is skipped, since it
        // would briefly undo the edit on screen; one that has seen 12 is applied.
        if (observation->values.commitsSeen() < ownCommit_)
            continue;
        applyResult(**items);
    }
}

void TasksViewModel::applyResult(std::vector<TaskItem> items)
{
    // Counted before the list is moved away.
    const int count = static_cast<int>(items.size());
    setTasks(std::move(items));
    if (storeIfChanged(totalCount_, count))
        emit totalCountChanged();
    // Runs even when nothing changed, so an empty table also ends the loading state.
    setLoading(false);
}

void TasksViewModel::cancelObservation()
{
    // The member is emptied first, so isObserving() is already false and a new start is possible
    // while the old loop winds down. The flag precedes cancel() so that a woken loop sees it.
    if (const auto observation = std::exchange(observation_, nullptr)) {
        observation->cancelled = true;
        observation->values.cancel();
    }
}

// The pointer leads into tasks_ and is valid only until the list is replaced, so callers finish
// with it before they emit.
TaskItem* TasksViewModel::findTask(const QString& id)
{
    const auto found = std::find_if(tasks_.begin(), tasks_.end(), [&](const TaskItem& task) { return task.id == id; });
    return found == tasks_.end() ? nullptr : &*found;
}

// A column name cannot be a bound parameter and is spliced into the statement, so pass only fixed
// names from code. The value and the id are bound.
void TasksViewModel::writeColumn(const char* column, const std::optional<QString>& value, const QString& id)
{
    if (!database_)
        return;
    try {
        database_->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement update(db, "UPDATE \"task\" SET \"" + std::string(column) + "\" = ? WHERE \"id\" = ?");
            // The bind without a value stores NULL, which is how a due date or priority is
            // cleared.
            if (value)
                update.bind(1, value->toStdString());
            else
                update.bind(1);
            update.bind(2, id.toStdString());
            update.exec();
        });
        // Reached only when the write succeeded; a failed one leaves no commit to wait for, and
        // the next observed value shows the row as it is. max keeps the mark from moving back.
        ownCommit_ = std::max(ownCommit_, database_->dbQueue()->lastWriteCommit());
    } catch (const std::exception&) {
    }
}

void TasksViewModel::writeFlag(const char* column, bool value, const QString& id)
{
    if (!database_)
        return;
    try {
        database_->dbQueue()->write([&](SQLite::Database& db) {
            // The flag is stored as 1 or 0.
            SQLite::Statement update(db, "UPDATE \"task\" SET \"" + std::string(column) + "\" = ? WHERE \"id\" = ?");
            update.bind(1, value ? 1 : 0);
            update.bind(2, id.toStdString());
            update.exec();
        });
        ownCommit_ = std::max(ownCommit_, database_->dbQueue()->lastWriteCommit());
    } catch (const std::exception&) {
    }
}

void TasksViewModel::sendUpdate(const QString& id, UpdateTaskRequest request)
{
    // The copy keeps this client alive for the request even if setApiClient() replaces it
    // meanwhile. Without a client the edit stays local.
    std::shared_ptr<APIClient> client = apiClient_;
    if (!client)
        return;
    sendDropped([client, id, request = std::move(request)]() -> QCoro::Task<void> {
        const AccountEndpoints endpoints(*client);
        co_await endpoints.updateTask(id, request);
    });
}

void TasksViewModel::toggleCompleted(QString id)
{
    TaskItem* task = findTask(id);
    if (!task)
        return;
    const bool wasCompleted = std::exchange(task->isCompleted, !task->isCompleted);
    std::set<QString> recent = recentlyCompletedIds_;
    if (wasCompleted) {
        task->hasProgress = false;
        recent.erase(id);
    } else {
        recent.insert(id);
    }
    emit tasksChanged();
    setRecentlyCompletedIds(std::move(recent));
    if (!wasCompleted)
        forgetCompletionLater(id);
    const QString status = wasCompleted ? QStringLiteral("TODO") : QStringLiteral("DONE");
    writeColumn("status", status, id);
    sendUpdate(id, UpdateTaskRequest{.status = status});
}

// A sleep that ends early counts as elapsed.
void TasksViewModel::forgetCompletionLater(const QString& id)
{
    detach(this, [this, id](Bound bound) -> QCoro::Task<void> {
        std::exception_ptr interrupted;
        co_await bound(keepingFailure(sleep_(completionShown), interrupted));
        // Read after the sleep, not before it, so ids added meanwhile are kept: with A completed
        // at 0 s and B at 1 s, A goes at 2 s and B stays.
        std::set<QString> recent = recentlyCompletedIds_;
        recent.erase(id);
        setRecentlyCompletedIds(std::move(recent));
    }, tasksTag);
}

void TasksViewModel::setPriority(TaskPriority priority, QString id)
{
    TaskItem* task = findTask(id);
    if (!task)
        return;
    task->priority = priority;
    emit tasksChanged();
    // The row and the request get the same text; a priority without one is stored as NULL.
    const std::optional<QString> text = task_priority::serverText(priority);
    writeColumn("priority", text, id);
    sendUpdate(id, UpdateTaskRequest{.priority = text});
}

void TasksViewModel::setDueDate(std::optional<Timestamp> dueDate, QString id)
{
    TaskItem* task = findTask(id);
    if (!task)
        return;
    task->dueDate = dueDate;
    emit tasksChanged();
    // Stays empty when the date is removed, which writes NULL to the row.
    std::optional<QString> text;
    if (dueDate)
        text = timestamp::formatInternetDateTime(*dueDate);
    writeColumn("dueDate", text, id);
    sendUpdate(id, UpdateTaskRequest{.dueDate = text});
}

void TasksViewModel::toggleFavorite(QString id)
{
    TaskItem* task = findTask(id);
    if (!task)
        return;
    task->isFavorite = !task->isFavorite;
    // Copied before the signal, whose handlers may replace the list and with it the item.
    const bool isFavorite = task->isFavorite;
    emit tasksChanged();
    writeFlag("isFavorite", isFavorite, id);
    // Favorites have an endpoint of their own, so this does not go through sendUpdate() and needs
    // its own client check.
    std::shared_ptr<APIClient> client = apiClient_;
    if (!client)
        return;
    sendDropped([client, id, isFavorite]() -> QCoro::Task<void> {
        const AdapterEndpoints endpoints(*client);
        co_await endpoints.setAdapterTaskFavorite(id, isFavorite);
    });
}

void TasksViewModel::setTitle(QString title, QString id)
{
    TaskItem* task = findTask(id);
    if (!task)
        return;
    task->title = title;
    emit tasksChanged();
    // An item's title is the row's name column, as fetchTaskItems() reads it.
    writeColumn("name", title, id);
    sendUpdate(id, UpdateTaskRequest{.title = title});
}

QCoro::Task<void> TasksViewModel::deleteTask(QString id)
{
    // Filtering a copy lets setTasks() compare, so an unknown id emits nothing, though the backend
    // is still asked. totalCount_ follows with the next observed result.
    std::vector<TaskItem> kept = tasks_;
    std::erase_if(kept, [&](const TaskItem& task) { return task.id == id; });
    setTasks(std::move(kept));
    // Held in the coroutine across the wait, because the endpoints refer to the client. No member
    // is used after the wait.
    std::shared_ptr<APIClient> client = apiClient_;
    if (!client)
        co_return;
    try {
        const AccountEndpoints endpoints(*client);
        co_await endpoints.deleteTask(id);
    } catch (const std::exception&) {
    }
}

} // namespace keldra
