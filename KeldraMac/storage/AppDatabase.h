#pragma once

#include "core/Clock.h"

#include <QString>

#include <memory>

namespace SQLite {
class Database;
}

namespace keldra {

class DatabasePool;
class DraftJournal;

// The handle of an account's local database: the pool on
// "<application support>/databases/<database folder>/keldra.sqlite", migrated before it is handed out.
// The server the file belongs to is the one row of its database_origin table, checked by open().
// Every operation runs synchronously on the calling thread and throws DatabaseError.
class AppDatabase {
public:
    // Creates the folder (every level), opens the pool and runs the migrations.
    explicit AppDatabase(const QString& folder, const Clock& clock = Clock::system());

    // As the constructor, then checks the file's server binding: a new file is bound to the
    // normalized server; a file bound elsewhere, or an older file without binding, is deleted and
    // made again empty (the shape sync refills it) and bound.
    static std::shared_ptr<AppDatabase> open(const QString& folder, const QString& server,
                                             const Clock& clock = Clock::system());
    // Opens (and migrates) the database of a folder the data was moved to, binds it to the server,
    // replacing any earlier binding, and closes it again.
    static void bindOrigin(const QString& folder, const QString& server);
    static void removeDatabase(const QString& folder);
    static void removeAllDatabases();

    // Applies the schema migrations on the writer.
    static void runMigrations(SQLite::Database& writer, const Clock& clock = Clock::system());

    const std::shared_ptr<DatabasePool>& dbQueue() const { return dbQueue_; }
    // The account's unsent typed text, in "drafts" beside the file: it goes with the database.
    const std::shared_ptr<DraftJournal>& drafts() const { return drafts_; }

private:
    std::shared_ptr<DatabasePool> dbQueue_;
    std::shared_ptr<DraftJournal> drafts_;
};

} // namespace keldra
