/*
 * Copies the old library's items into a staging folder, verifies them, and then moves them to
 * their destinations. stage writes a committing journal once every item is verified, and commit
 * works from that journal alone, so an interrupted commit can be repeated. Databases go through
 * SQLite's backup with integrity and row checks, other files through a plain copy with a digest
 * check. setAside clears the destinations beforehand by moving conflicting data to a stamped
 * folder.
 */
#include "launch/StorageTransition.h"

#include "platform/FileDigest.h"
#include "platform/FileManager.h"
#include "sync/ShapeRowWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>

namespace keldra {

namespace {

using Item = StorageTransition::Item;

// The link check makes a symbolic link count as present whatever fileExists reports about its
// target.
bool existsAt(const QString& path)
{
    FileManager& files = FileManager::defaultManager();
    return files.fileExists(path) || files.isSymbolicLink(path);
}

void makeParentFolder(const QString& path)
{
    FileManager::defaultManager().createDirectory(QFileInfo(path).path());
}

// The companions first, so that a database never sits anywhere without its write-ahead log.
void moveWithCompanions(const QString& from, const QString& to)
{
    FileManager& files = FileManager::defaultManager();
    for (const char* ending : StorageTransition::companionEndings) {
        const QLatin1String suffix(ending);
        if (existsAt(from + suffix))
            files.moveItem(from + suffix, to + suffix);
    }
    files.moveItem(from, to);
}

// Colons aren't usable in file names on every platform, so a time such as "09:05:07" becomes
// "09-05-07".
QString replacedStamp()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).replace(u':', u'-');
}

} // namespace

QString StorageTransition::legacyRoot(Item::Root root) const
{
    return legacyLibrary + (root == Item::Root::caches ? QStringLiteral("Caches/") : QStringLiteral("Application Support/"));
}

QString StorageTransition::destinationRoot(Item::Root root) const
{
    return root == Item::Root::caches ? destination.caches : destination.applicationSupport;
}

// The root is part of the path, which keeps items with the same relative path in Caches and
// Application Support apart.
QString StorageTransition::stagedPath(const Item& item) const
{
    return stagedPath() + toRaw(item.root) + u'/' + item.path;
}

QString StorageTransition::setAside(const std::vector<Item>& conflicting) const
{
    // The stamp is taken once, before the loop, so that all items of one call land in the same
    // folder.
    const QString folder = transitionFolder() + QStringLiteral("/replaced-") + replacedStamp();
    for (const Item& item : conflicting) {
        const QString target = folder + u'/' + toRaw(item.root) + u'/' + item.path;
        makeParentFolder(target);
        moveWithCompanions(destinationRoot(item.root) + item.path, target);
    }
    return folder;
}

StorageTransition::Journal StorageTransition::stage(const std::vector<Item>& items, const Report& report) const
{
    // Leftovers of an earlier attempt go first, so nothing stale can be taken for a fresh copy.
    QDir(stagedPath()).removeRecursively();
    FileManager::defaultManager().createDirectory(stagedPath());
    Report staged = report;
    for (const Item& item : items) {
        stageItem(item);
        // The conditional picks the counter to raise: two databases and one plain file add 2 to
        // databases and 1 to files.
        ++(item.kind == Item::Kind::sqlite ? staged.databases : staged.files);
        staged.bytes += item.size;
    }
    // From this write on, run resumes with commit instead of staging again, so it must follow the
    // last verified item.
    const Journal journal{Phase::committing, sourcePath(), items, staged, false, std::nullopt};
    writeJournal(journal);
    return journal;
}

void StorageTransition::stageItem(const Item& item) const
{
    const QString source = legacyRoot(item.root) + item.path;
    const QString staged = stagedPath(item);
    makeParentFolder(staged);
    if (item.kind == Item::Kind::sqlite) {
        copyDatabase(source, staged);
        return;
    }
    FileManager::defaultManager().copyItem(source, staged);
    // The source is read again after the copy, so a write to it in the meantime shows up as a
    // different digest.
    if (fileSha256Hex(source) != fileSha256Hex(staged))
        throw VerificationError((item.path + QStringLiteral(" changed while it was copied")).toStdString());
}

void StorageTransition::copyDatabase(const QString& source, const QString& staged)
{
    const std::string name = QFileInfo(source).fileName().toStdString();
    SQLite::Database original(QFile::encodeName(source).toStdString(), SQLite::OPEN_READONLY);
    // Counted before the backup, as the measure for the copy. Rows added to the original in
    // between make the counts differ and fail the copy too.
    const std::map<QString, qint64> counts = rowCounts(original);
    SQLite::Database copy(QFile::encodeName(staged).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The step of -1 copies all remaining pages at once. The backup reads through SQLite, so it
    // includes content still in the source's write-ahead log. The temporary ends with this
    // statement, before the copy is queried.
    SQLite::Backup(copy, original).executeStep(-1);
    if (integrityCheck(copy) != QStringList{QStringLiteral("ok")})
        throw VerificationError("the copy of " + name + " failed its integrity check");
    if (rowCounts(copy) != counts)
        throw VerificationError("the copy of " + name + " is missing rows");
}

// SQLite answers with the single row "ok" for a sound database and with one row per problem
// otherwise, so the caller compares the whole list.
QStringList StorageTransition::integrityCheck(SQLite::Database& database)
{
    QStringList rows;
    SQLite::Statement check(database, "PRAGMA integrity_check");
    while (check.executeStep())
        rows.append(QString::fromStdString(check.getColumn(0).getString()));
    return rows;
}

std::map<QString, qint64> StorageTransition::rowCounts(SQLite::Database& database)
{
    QStringList names;
    SQLite::Statement tables(database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (tables.executeStep())
        names.append(QString::fromStdString(tables.getColumn(0).getString()));
    std::map<QString, qint64> counts;
    for (const QString& name : names) {
        // A table name can't be bound as a parameter, so it is quoted into the text.
        SQLite::Statement count(database, ("SELECT COUNT(*) FROM " + shape_rows::quotedIdentifier(name)).toStdString());
        counts[name] = count.executeStep() ? count.getColumn(0).getInt64() : 0;
    }
    return counts;
}

// Repeatable after an interruption at any item: the main file moves last, so while it is still
// staged the item isn't finished. movePreferences runs again on such a repeat.
StorageTransition::Report StorageTransition::commit(Journal journal) const
{
    for (const Item& item : journal.items) {
        const QString staged = stagedPath(item);
        // Gone: an earlier, interrupted commit moved it.
        if (!existsAt(staged))
            continue;
        const QString target = destinationRoot(item.root) + item.path;
        makeParentFolder(target);
        moveWithCompanions(staged, target);
    }
    journal.report.preferences = movePreferences();
    journal.phase = Phase::completed;
    journal.finishedAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // Written before the staging folder is removed: an interruption in between leaves only
    // leftovers, and the next run returns Ready.
    writeJournal(journal);
    QDir(stagedPath()).removeRecursively();
    return journal.report;
}

} // namespace keldra
