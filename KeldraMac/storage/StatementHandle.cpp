#include "storage/StatementHandle.h"

#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

using HandleGetter = sqlite3_stmt* (SQLite::Statement::*)() const;

// The wrapper keeps its handle getter private. An explicit instantiation may name a private member
// (access is not checked there), and the friend it defines hands the member out.
HandleGetter handleGetter();

template <HandleGetter getter>
struct HandleAccess {
    friend HandleGetter handleGetter() { return getter; }
};

template struct HandleAccess<&SQLite::Statement::getPreparedStatement>;

} // namespace

sqlite3_stmt* statementHandle(const SQLite::Statement& statement)
{
    return (statement.*handleGetter())();
}

} // namespace keldra
