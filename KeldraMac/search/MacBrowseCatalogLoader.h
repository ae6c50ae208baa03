#pragma once

#include "core/Clock.h"
#include "search/MacBrowseItem.h"

#include <memory>

namespace SQLite {
class Database;
}

namespace keldra::mac_browse_catalog {

// The whole catalogue of an account's database, read with seven statements in the caller's one
// read. A date that does not parse stands for the clock's now. Throws the database's first error;
// nothing partial comes back. Room is made at once for `expectedItems`, as many as the catalogue
// read before held.
MacBrowseCatalog load(SQLite::Database& db, const Clock& clock = Clock::system(), std::size_t expectedItems = 0);
// Lets go of a catalogue on a worker thread, where freeing a large one keeps nobody waiting; it is
// freed there when no one else holds it.
void release(std::shared_ptr<const MacBrowseCatalog> catalog);

} // namespace keldra::mac_browse_catalog
