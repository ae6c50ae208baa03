#include "storage/CachedStatement.h"

#include <SQLiteCpp/Database.h>

#include <map>
#include <memory>
#include <mutex>

namespace keldra {

namespace {

struct Kept {
    struct Entry {
        std::unique_ptr<SQLite::Statement> statement;
        bool busy = false;
    };
    std::map<std::string, Entry, std::less<>> statements;
};

// Each connection is used by one thread at a time, so only the map itself needs the lock: its
// entries stay where they are while others come and go. Never destroyed, so a pool closed while
// the program exits still finds it.
struct Registry {
    std::mutex mutex;
    std::map<const SQLite::Database*, Kept> kept;
};

Registry& registry()
{
    static auto* shared = new Registry;
    return *shared;
}

Kept* keptFor(const SQLite::Database& db)
{
    std::lock_guard lock(registry().mutex);
    const auto found = registry().kept.find(&db);
    return found == registry().kept.end() ? nullptr : &found->second;
}

} // namespace

CachedStatement::CachedStatement(SQLite::Database& db, const std::string& sql)
{
    Kept* kept = keptFor(db);
    if (!kept) {
        statement_ = &own_.emplace(db, sql);
        return;
    }
    auto found = kept->statements.find(sql);
    if (found == kept->statements.end())
        found = kept->statements.emplace(sql, Kept::Entry{std::make_unique<SQLite::Statement>(db, sql)}).first;
    // The same statement asked for again inside its own use gets one of its own.
    if (found->second.busy) {
        statement_ = &own_.emplace(db, sql);
        return;
    }
    statement_ = found->second.statement.get();
    busy_ = &found->second.busy;
    *busy_ = true;
    statement_->tryReset();
    statement_->clearBindings();
}

CachedStatement::~CachedStatement()
{
    if (!busy_)
        return;
    statement_->tryReset();
    *busy_ = false;
}

std::int64_t cachedInteger(SQLite::Database& db, const std::string& sql)
{
    const CachedStatement statement(db, sql);
    return statement->executeStep() ? statement->getColumn(0).getInt64() : 0;
}

void kept_statements::keep(SQLite::Database& db)
{
    std::lock_guard lock(registry().mutex);
    registry().kept.try_emplace(&db);
}

void kept_statements::drop(SQLite::Database& db)
{
    std::lock_guard lock(registry().mutex);
    registry().kept.erase(&db);
}

} // namespace keldra
