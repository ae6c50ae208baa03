/*
 * Carries the data of one old folder name over to an account in four independent steps: database,
 * recordings, imports, work links. Each step checks what is there and gives way to what the
 * account already has, so a second run finds little or nothing to do. The database moves as a
 * whole folder by rename, recordings and imports entry by entry, and the links as one settings
 * value.
 */
#include "AccountStorageMigration.h"

#include "core/Defaults.h"
#include "core/PrivateFiles.h"
#include "storage/AppDatabase.h"
#include "storage/ContentDigest.h"
#include "storage/DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>

namespace keldra {

namespace {

// Hidden and system entries count too; otherwise they would be left behind unnoticed.
constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// exists() follows links and is false for a broken one, so the link itself is asked about as well.
// A dangling link thus still counts as a taken name.
bool existsOrIsLink(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Removal goes through the database layer, which only ever deletes strictly inside its root.
void removeDatabaseIgnoringErrors(const QString& folder)
{
    try {
        AppDatabase::removeDatabase(folder);
    } catch (const std::exception&) {
    }
}

QString workLinksKey(const QString& owner)
{
    return QStringLiteral("macWorkLinks|") + owner;
}

} // namespace

AccountStorageMigration::AccountStorageMigration(Defaults& defaults, std::shared_ptr<RecordingsLocation> recordings,
                                                 QString applicationSupport)
    : defaults_(defaults), recordings_(std::move(recordings)), applicationSupport_(std::move(applicationSupport))
{
}

QString AccountStorageMigration::defaultApplicationSupport()
{
    return DatabaseLocation::applicationSupportRoot();
}

void AccountStorageMigration::migrateAccountStorage(const QString& fromFolder, const Account& to, bool moveDatabase)
{
    // The database is found by the account's databaseFolder, while the other three steps use its
    // key.
    migrateDatabase(fromFolder, to, moveDatabase);
    // recordingsDirectory() makes a missing folder, so the old one may appear here only to be
    // removed again as empty.
    if (recordings_)
        moveFolderContents(recordings_->recordingsDirectory(fromFolder), recordings_->recordingsDirectory(to.key));
    // Hashed names: neither identifier can reach outside the imports folder.
    const QString imports = applicationSupport_ + QStringLiteral("/imports/");
    moveFolderContents(imports + sha256Hex(fromFolder), imports + sha256Hex(to.key));
    migrateWorkLinks(fromFolder, to, moveDatabase);
}

// An old folder whose name is not one safe segment is never touched.
void AccountStorageMigration::migrateDatabase(const QString& fromFolder, const Account& to, bool moveDatabase)
{
    // This check comes first because the folderPath() call below stands outside any try block.
    if (!DatabaseLocation::isSafeSegment(fromFolder))
        return;
    const QString oldPath = DatabaseLocation::folderPath(fromFolder);
    if (!existsOrIsLink(oldPath))
        return;
    if (!moveDatabase) {
        removeDatabaseIgnoringErrors(fromFolder);
        return;
    }
    QString target;
    try {
        target = DatabaseLocation::folderPath(to.databaseFolder);
    } catch (const std::exception&) {
        removeDatabaseIgnoringErrors(fromFolder);
        return;
    }
    // A rename does not create parent folders, so the server level must exist beforehand.
    PrivateFiles::makeFolder(QFileInfo(target).absolutePath());
    // An existing target, even a dangling link, wins and the old database is dropped.
    if (existsOrIsLink(target) || !QDir().rename(oldPath, target)) {
        removeDatabaseIgnoringErrors(fromFolder);
        return;
    }
    // Binding comes after the rename because it works on the folder at its new place; if it fails,
    // the moved database stays there.
    try {
        AppDatabase::bindOrigin(to.databaseFolder, to.server);
    } catch (const std::exception&) {
    }
}

void AccountStorageMigration::migrateWorkLinks(const QString& fromFolder, const Account& to, bool moveDatabase)
{
    const QString oldKey = workLinksKey(fromFolder);
    const QString newKey = workLinksKey(to.key);
    if (moveDatabase) {
        const auto links = defaults_.string(oldKey);
        // Links the account already has are kept.
        if (links && !defaults_.string(newKey))
            defaults_.setString(newKey, *links);
    }
    // The old key goes in every case, also when its links were not taken over.
    defaults_.remove(oldKey);
}

void AccountStorageMigration::moveFolderContents(const QString& from, const QString& to)
{
    // Without this check, an empty folder given as both source and target would be removed at the
    // end.
    if (QDir::cleanPath(QFileInfo(from).absoluteFilePath()) == QDir::cleanPath(QFileInfo(to).absoluteFilePath()))
        return;
    const QDir source(from);
    if (!source.exists())
        return;
    // The names are listed before anything moves, so the loop does not walk a changing folder.
    const QStringList entries = source.entryList(everyEntry);
    PrivateFiles::makeFolder(to);
    for (const QString& name : entries) {
        const QString target = to + u'/' + name;
        if (!existsOrIsLink(target))
            QDir().rename(source.filePath(name), target);
    }
    // Listed anew: an entry that stayed behind because its name was taken keeps the old folder
    // alive.
    if (QDir(from).entryList(everyEntry).isEmpty())
        QDir().rmdir(from);
}

} // namespace keldra
