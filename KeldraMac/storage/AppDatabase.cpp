#include "AppDatabase.h"

#include "DatabaseError.h"
#include "DatabaseLocation.h"
#include "DatabaseMigrator.h"
#include "DatabasePool.h"
#include "DraftJournal.h"
#include "core/Console.h"
#include "core/PrivateFiles.h"
#include "core/ServerEnvironment.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFileInfo>

#include <optional>

namespace keldra {

namespace {

std::optional<QString> storedServer(DatabasePool& pool)
{
    return pool.read([](SQLite::Database& db) -> std::optional<QString> {
        SQLite::Statement query(db, "SELECT server FROM database_origin WHERE id = 1");
        if (!query.executeStep())
            return std::nullopt;
        return QString::fromStdString(query.getColumn(0).getString());
    });
}

void writeOrigin(DatabasePool& pool, const QString& server)
{
    pool.write([&](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO database_origin (id, server) VALUES (1, ?)");
        insert.bind(1, server.toStdString());
        insert.exec();
    });
}

void closeIgnoringErrors(DatabasePool& pool)
{
    try {
        pool.close();
    } catch (const std::exception&) {
    }
}

} // namespace

AppDatabase::AppDatabase(const QString& folder, const Clock& clock)
{
    const QString folderPath = DatabaseLocation::folderPath(folder);
    if (!PrivateFiles::makeFolder(folderPath))
        throw DatabaseError(DatabaseError::Kind::fileSystem);
    dbQueue_ = DatabasePool::open(folderPath + u'/' + QLatin1String(DatabaseLocation::fileName),
                                  [&clock](SQLite::Database& writer) { runMigrations(writer, clock); });
    drafts_ = std::make_shared<DraftJournal>(folderPath + QStringLiteral("/drafts"));
}

void AppDatabase::runMigrations(SQLite::Database& writer, const Clock& clock)
{
    DatabaseMigrator::migrate(writer, std::nullopt, clock);
}

std::shared_ptr<AppDatabase> AppDatabase::open(const QString& folder, const QString& server, const Clock& clock)
{
    const QString normalized = normalizedServer(server);
    const bool existed = QFileInfo::exists(DatabaseLocation::filePath(folder));
    auto database = std::make_shared<AppDatabase>(folder, clock);
    const auto stored = storedServer(*database->dbQueue());
    if (stored == normalized)
        return database;
    if (!stored && !existed) {
        writeOrigin(*database->dbQueue(), normalized);
        return database;
    }

    printLine(lcStorage, QtInfoMsg,
              QStringLiteral("[Database] The local database belongs to another server or to none; replacing it"));
    closeIgnoringErrors(*database->dbQueue());
    try {
        removeDatabase(folder);
    } catch (const std::exception&) {
    }
    auto fresh = std::make_shared<AppDatabase>(folder, clock);
    writeOrigin(*fresh->dbQueue(), normalized);
    return fresh;
}

void AppDatabase::bindOrigin(const QString& folder, const QString& server)
{
    AppDatabase database(folder);
    try {
        writeOrigin(*database.dbQueue(), normalizedServer(server));
    } catch (...) {
        closeIgnoringErrors(*database.dbQueue());
        throw;
    }
    closeIgnoringErrors(*database.dbQueue());
}

void AppDatabase::removeDatabase(const QString& folder)
{
    DatabaseLocation::removeFolder(folder);
}

void AppDatabase::removeAllDatabases()
{
    DatabaseLocation::removeRoot();
}

} // namespace keldra
