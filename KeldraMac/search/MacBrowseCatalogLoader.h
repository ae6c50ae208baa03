#pragma once

#include "core/Clock.h"
#include "search/MacBrowseItem.h"

namespace SQLite {
class Database;
}

namespace keldra::mac_browse_catalog {

// The whole catalogue of an account's database, read with seven statements in the caller's one
// read. A date that does not parse stands for the clock's now. Throws the database's first error;
// nothing partial comes back.
MacBrowseCatalog load(SQLite::Database& db, const Clock& clock = Clock::system());

} // namespace keldra::mac_browse_catalog
