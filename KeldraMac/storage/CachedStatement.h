#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>

namespace SQLite {
class Database;
}

namespace keldra {

// A statement of a read that runs often. On a connection that keeps its statements (a pool's
// readers) it is prepared once and reused, else it is prepared here. It is handed out from its
// start with no bindings and reset when this ends, so the reader keeps no snapshot after the read.
class CachedStatement {
public:
    CachedStatement(SQLite::Database& db, const std::string& sql);
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    SQLite::Statement& operator*() const { return *statement_; }
    SQLite::Statement* operator->() const { return statement_; }

private:
    std::optional<SQLite::Statement> own_;
    SQLite::Statement* statement_;
    bool* busy_ = nullptr;
};

// The one integer a kept statement's first row holds, such as a count of rows; 0 when it has none.
std::int64_t cachedInteger(SQLite::Database& db, const std::string& sql);

// For the pool: which connections keep statements. A connection's statements are finalized when it
// stops keeping them, which it must before it closes. A read that notes its tables through an
// authorizer still sees them: setting one makes SQLite prepare the kept statements again.
namespace kept_statements {
void keep(SQLite::Database& db);
void drop(SQLite::Database& db);
} // namespace kept_statements

} // namespace keldra
