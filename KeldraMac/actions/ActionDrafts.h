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

    // Thread id → number of its open drafts (no state, or "outdated"); a Thread without one has no
    // entry.
    static std::map<QString, qint64> fetchDraftCountsByThread(SQLite::Database& db);

    // The drafts that also meet the condition (a fixed SQL text with "?" placeholders, bound to the
    // arguments in order), newest change first, then by id, last first.
    static std::vector<ActionDraft> drafts(SQLite::Database& db, const QString& where,
                                           const std::vector<QString>& arguments);

    // The draft a task's action wrote: its newest open one, else its newest sent one. None without
    // a pool, when the read fails, or when the task has no such draft.
    static std::optional<ActionDraft> draft(const QString& taskId, const std::shared_ptr<DatabasePool>& pool);

    static QCoro::Task<void> archive(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool);
    static QCoro::Task<void> unarchive(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool);
    static QCoro::Task<void> delete_(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool);
};

} // namespace keldra
