#include "storage/ConnectionFunction.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace keldra {

namespace {

using Definition = std::pair<sqlite3*, std::string>;

// The functions each open connection knows, each until the connection closes.
struct Definitions {
    std::mutex mutex;
    std::set<Definition> known;
};

Definitions& definitions()
{
    static Definitions all;
    return all;
}

// SQLite's destructor of a function's data: called when the connection closes, or at once when the
// definition fails.
void forget(void* data)
{
    const std::unique_ptr<Definition> definition(static_cast<Definition*>(data));
    Definitions& all = definitions();
    const std::lock_guard lock(all.mutex);
    all.known.erase(*definition);
}

} // namespace

void defineFunctionOnce(SQLite::Database& db, const char* name, void (*function)(sqlite3_context*, int, sqlite3_value**))
{
    sqlite3* handle = db.getHandle();
    Definitions& all = definitions();
    {
        const std::lock_guard lock(all.mutex);
        if (all.known.contains(Definition{handle, name}))
            return;
    }
    // Not under the lock: a failed definition calls the destructor, which takes it.
    auto* data = new Definition{handle, name};
    const int result = sqlite3_create_function_v2(handle, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                  data, function, nullptr, nullptr, forget);
    if (result != SQLITE_OK)
        throw SQLite::Exception(handle, result);
    const std::lock_guard lock(all.mutex);
    all.known.insert(Definition{handle, name});
}

} // namespace keldra
