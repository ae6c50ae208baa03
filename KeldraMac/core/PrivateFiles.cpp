/*
 * Creates folders and files with owner-only permissions and narrows those that exist. The creating
 * calls count something already there as success and leave its mode alone; open() and tighten()
 * change modes.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace keldra {

namespace {

// Looked at without following a link, so a link is never changed nor its target reached.
void tightenEntry(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return;
    mode_t wanted = 0;
    if (S_ISDIR(info.st_mode))
        wanted = 0700;
    else if (S_ISREG(info.st_mode))
        wanted = (info.st_mode & S_IXUSR) ? 0700 : 0600;
    else
        return;
    // The mask covers the set-id and sticky bits too, so those are cleared. A file of 0644 becomes
    // 0600, one of 0755 becomes 0700.
    if ((info.st_mode & 07777) != wanted)
        ::chmod(name.constData(), wanted);
}

} // namespace

bool PrivateFiles::makeFolder(const QString& path)
{
    const QFileInfo folder(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (folder.isDir())
        return true;
    const QString parent = folder.path();
    // mkdir() makes one level, so parents come first; the root folder is its own parent, which
    // ends the recursion.
    if (parent != folder.filePath() && !makeFolder(parent))
        return false;
    // Another thread may have made it meanwhile.
    return QDir().mkdir(folder.filePath(), folderPermissions) || QFileInfo(folder.filePath()).isDir();
}

bool PrivateFiles::makeFile(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link with no target needs the second test to count as present.
    if (info.exists() || info.isSymLink())
        return true;
    QFile file(path);
    // NewOnly fails rather than empties a file that appeared since the check; that file then
    // counts as success.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, filePermissions) || QFileInfo::exists(path);
}

bool PrivateFiles::open(QFileDevice& file, QIODevice::OpenMode mode)
{
    return file.open(mode) && file.setPermissions(filePermissions);
}

void PrivateFiles::tighten(const QStringList& roots)
{
    for (const QString& root : roots) {
        const QFileInfo info(root);
        if (info.isSymLink() || !info.isDir())
            continue;
        tightenEntry(root);
        QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            tightenEntry(entries.next());
    }
}

} // namespace keldra
