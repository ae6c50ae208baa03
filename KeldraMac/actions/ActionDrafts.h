#pragma once

#include "actions/ActionDraft.h"

#include <QString>

#include <map>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// The documents written for actions, read as drafts from the local asset table: only rows of the
// known asset kinds that are not deleted. Reads run inside a database access the caller holds and
// throw the database's errors.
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
};

} // namespace keldra
