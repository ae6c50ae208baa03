/*
 * Turns server and user names into folder paths below the databases root and deletes such folders.
 * Names are first encoded to single path segments, every level is checked again when a path is
 * built, and a removal also compares the resolved place on disk with the root.
 */
#include "DatabaseLocation.h"

#include "DatabaseError.h"
#include "core/AppStorageRoots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace keldra {

namespace {

void removeTree(const QString& path)
{
    // exists() follows links and is false for a link whose target is gone, so the link is asked
    // about separately.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        throw DatabaseError(DatabaseError::Kind::notFound);
    // Removing recursively through a link would empty the folder it points to.
    const bool removed = info.isSymLink() ? QFile::remove(path) : QDir(path).removeRecursively();
    if (!removed)
        throw DatabaseError(DatabaseError::Kind::fileSystem);
}

} // namespace

QString DatabaseLocation::applicationSupportRoot()
{
    // The stored root must end in a slash, since its last character is dropped here.
    return AppStorageRoots::shared().applicationSupport.chopped(1);
}

QString DatabaseLocation::databasesRoot()
{
    return applicationSupportRoot() + QStringLiteral("/databases");
}

bool DatabaseLocation::isSafeSegment(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(u'\0'));
}

// "a/b" becomes "a%2Fb", ".." becomes "%2E%2E" and "50%" becomes "50%25", while "a b" stays as it
// is.
QString DatabaseLocation::folderName(const QString& name)
{
    // A name holding "%" is encoded as well, so that no literal name can equal another's encoding.
    if (isSafeSegment(name) && !name.contains(u'%'))
        return name;
    if (name.isEmpty())
        return QStringLiteral("%00");
    // Unreserved characters stay; "." is encoded too, so "." and ".." cannot come out.
    return QString::fromLatin1(QUrl::toPercentEncoding(name).replace('.', "%2E"));
}

QString DatabaseLocation::databaseFolder(const QString& serverFolder, const QString& userId)
{
    return folderName(serverFolder) + u'/' + folderName(userId);
}

QString DatabaseLocation::folderPath(const QString& databaseFolder)
{
    // split() keeps empty parts, so an empty text, "/a" and "a//b" are all refused.
    const auto levels = databaseFolder.split(u'/');
    for (const auto& level : levels) {
        if (!isSafeSegment(level))
            throw DatabaseError(DatabaseError::Kind::invalidFolder);
    }
    return databasesRoot() + u'/' + databaseFolder;
}

QString DatabaseLocation::filePath(const QString& databaseFolder)
{
    return folderPath(databaseFolder) + u'/' + QLatin1String(fileName);
}

void DatabaseLocation::removeFolder(const QString& databaseFolder)
{
    const QString path = folderPath(databaseFolder);
    const QFileInfo target(path);
    if (!target.exists() && !target.isSymLink())
        throw DatabaseError(DatabaseError::Kind::notFound);
    const QString root = QFileInfo(databasesRoot()).canonicalFilePath();
    // A link is judged by where it sits, since only the link itself is removed.
    const QString resolved = target.isSymLink()
        ? QFileInfo(target.absolutePath()).canonicalFilePath() + u'/' + target.fileName()
        : target.canonicalFilePath();
    // The added slash keeps a sibling such as "databases-old" from passing as inside the root, and
    // the root from passing as its own child. An empty root means that it does not exist.
    if (root.isEmpty() || !resolved.startsWith(root + u'/'))
        throw DatabaseError(DatabaseError::Kind::invalidFolder);
    removeTree(path);
}

void DatabaseLocation::removeRoot()
{
    removeTree(databasesRoot());
}

} // namespace keldra
