#pragma once

#include <sqlite3.h>

namespace SQLite {
class Database;
}

namespace keldra {

// A deterministic SQL function of one argument, defined on a connection the first time a read asks
// for it and kept until the connection closes. Defining it again would expire the connection's
// prepared statements, which the pool's readers keep.
void defineFunctionOnce(SQLite::Database& db, const char* name, void (*function)(sqlite3_context*, int, sqlite3_value**));

} // namespace keldra
