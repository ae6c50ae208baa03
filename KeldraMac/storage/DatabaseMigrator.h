#pragma once

#include "core/Clock.h"

#include <QString>

#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// The schema of an account database: 27 migrations, applied in order, once each, every one in its
// own transaction and recorded by identifier in a bookkeeping table. The identifiers are part of the
// file format: a renamed migration would run again.
class DatabaseMigrator {
public:
    // The table that records the applied identifiers, one row each.
    static constexpr const char* bookkeepingTable = "keldra_migrations";

    static const std::vector<QString>& identifiers();

    // Applies the migrations the file lacks, stopping after the first `stopAfter` of the list when
    // given (tests build older files that way). A failing migration is rolled back whole and thrown as
    // DatabaseError (or its own error); those before it stay applied. A file that records a migration
    // this build does not know throws DatabaseError::Kind::newerSchema before anything is changed.
    static void migrate(SQLite::Database& db, std::optional<int> stopAfter = std::nullopt,
                        const Clock& clock = Clock::system());

    // The identifiers recorded in the file, in the order they were applied.
    static std::vector<QString> appliedIdentifiers(SQLite::Database& db);
};

} // namespace keldra
