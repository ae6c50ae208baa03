#pragma once

struct sqlite3_stmt;

namespace SQLite {
class Statement;
}

namespace keldra {

// The prepared statement a wrapper statement runs, for reads that take a row's values through
// SQLite's own calls: one call per value where the wrapper's columns make three.
sqlite3_stmt* statementHandle(const SQLite::Statement& statement);

} // namespace keldra
