#pragma once

#include "actions/ActionDraft.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

class APIClient;
class DatabasePool;

// How a task opened from an action is shown.
enum class TaskRoute { fullPlan, miniPlan, decide };

// The documents written for actions, read as drafts from the local asset table: only rows of the
// known asset kinds that are not deleted. Reads run inside a database access the caller holds and
// throw the database's errors.
//
// The changes ask the backend first and throw its errors, leaving the local row alone; after a
// success they write the row when a pool is given, dropping an error of that write (the next sync
// brings the row anyway).
class ActionDrafts {
public:
    ActionDrafts() = delete;

    // The one column a list of drafts may be narrowed by; the statement is fixed, only the value
    // is bound.
    enum class Condition { threadId, id, taskId };

    // What the task's local data says about how to open it.
    struct TaskRouteFacts {
        bool emailDraftTask = false;
        bool hasLocalPlan = false;

        bool operator==(const TaskRouteFacts&) const = default;
    };

    // The drafts whose column equals the value, newest change first, then by id, last first.
    static std::vector<ActionDraft> fetchDrafts(SQLite::Database& db, Condition where, const QString& value);
    // The newest drafts whose title matches every pattern (LIKE with "\" as the escape, bound as
    // given), at most `limit`.
    static std::vector<ActionDraft> fetchRecentDrafts(SQLite::Database& db,
                                                      const std::optional<std::vector<QString>>& patterns, qint64 limit);
    static std::optional<ActionDraft> fetchDraft(SQLite::Database& db, const QString& id);
    // The draft of a task: none when its local plan has several actions (no single draft then),
    // else its preferred draft.
    static std::optional<ActionDraft> fetchDraftForTask(SQLite::Database& db, const QString& taskId);
    // The first open draft, else the first sent one; archived drafts are never chosen.
    static std::optional<ActionDraft> preferredDraft(const std::vector<ActionDraft>& drafts);
    // Thread id → number of its open drafts (no state, or "outdated"); a Thread without one has no
    // entry.
    static std::map<QString, qint64> fetchDraftCountsByThread(SQLite::Database& db);
    static TaskRouteFacts taskRouteFacts(SQLite::Database& db, const QString& taskId);
    // Whether a task's data names the email-draft capability; anything unreadable is an ordinary task.
    static bool isEmailDraftTaskData(const std::optional<QString>& data);

    // Writes, inside a write access.
    static void markDeleted(SQLite::Database& db, const QString& id);
    // With an expected state, a row in any other state is left alone.
    static void setDraftState(SQLite::Database& db, const std::optional<QString>& state, const QString& id,
                              const std::optional<QString>& expecting = std::nullopt);

    // The draft with this id; none without a pool or when the read fails.
    static QCoro::Task<std::optional<ActionDraft>> draft(QString id, std::shared_ptr<DatabasePool> pool);
    // The draft of a task, read on a reader of the pool; none without a pool or when the read fails.
    static QCoro::Task<std::optional<ActionDraft>> taskDraft(QString taskId, std::shared_ptr<DatabasePool> pool);

    static QCoro::Task<void> archive(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool);
    static QCoro::Task<void> unarchive(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool);
    static QCoro::Task<void> delete_(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool);
    // Clears the "may be out of date" mark; a row no longer marked is left as it is.
    static QCoro::Task<void> dismissOutdated(QString id, std::shared_ptr<APIClient> client,
                                             std::shared_ptr<DatabasePool> pool);

    // Never fails: without a pool, or when the read fails, a known plan opens the full plan and
    // anything else the decide view.
    static QCoro::Task<TaskRoute> resolveTaskRoute(QString taskId, bool hasExistingPlan,
                                                   std::shared_ptr<DatabasePool> pool);
};

} // namespace keldra
