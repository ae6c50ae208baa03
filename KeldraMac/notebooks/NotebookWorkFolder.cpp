/*
 * Gives a notebook a titled folder under the visible root and makes the runtime's work path a
 * symbolic link to it. prepare() computes the wanted folder, then brings the present state to it:
 * a link already right, a link to another folder, a real folder, or neither. An earlier folder is
 * recognised by the id suffix in its name, so it is found after a title change. Moves do not aim
 * at an occupied name, and a name taken in the meantime is recognised by its error code.
 */
#include "notebooks/NotebookWorkFolder.h"

#include "platform/FileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <cerrno>

namespace keldra {

namespace {

// Counted in graphemes, the characters a reader sees, and applied before the id suffix is added.
constexpr qsizetype workFolderNameLimit = 80;

QString workFolderSuffix(const QString& notebookId)
{
    return QStringLiteral(" (") + notebookId.left(8) + QLatin1Char(')');
}

// No trailing "/": a trailing slash makes the system follow a link at the path.
QString workFolderBare(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

bool workFolderTaken(const FileSystemError& error)
{
    // A rename onto a directory that has contents may report either code, so both mean that the
    // destination is occupied.
    return error.code() == EEXIST || error.code() == ENOTEMPTY;
}

// Removes matching UTF-16 units from both ends and leaves those in the middle; text made up wholly
// of them becomes empty.
template <typename Drop>
QString workFolderTrimmed(const QString& text, Drop drop)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && drop(text[start]))
        ++start;
    while (end > start && drop(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

NotebookWorkFolder NotebookWorkFolder::makeDefault()
{
    return {NotebookFolders::defaultFolders(), QDir::homePath() + QStringLiteral("/Keldra/Notebooks/"),
            &FileManager::defaultManager()};
}

FileManager& NotebookWorkFolder::files() const
{
    return fileManager ? *fileManager : FileManager::defaultManager();
}

QString NotebookWorkFolder::visibleName(const QString& title, const QString& notebookId)
{
    QString name = title;
    // A slash would split the name into two path components, and macOS treats the colon as a
    // separator in its older path form.
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    // Control and format characters (line breaks, direction overrides) have no place in a name.
    QString kept;
    // Goes by code point, so a character outside the basic plane is judged and kept whole, not as
    // two surrogates.
    for (const char32_t code : name.toUcs4()) {
        const QChar::Category category = QChar::category(code);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            kept += QString::fromUcs4(&code, 1);
    }
    // A leading dot would hide the folder in Finder. A title of nothing but dots and spaces ends
    // up empty and becomes "Untitled".
    name = workFolderTrimmed(kept, [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); });
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype count = 0;
    // Stops after 80 boundaries or at the end of the text. With 81 graphemes the position stands
    // after the 80th and the last is cut; with exactly 80 it stands at the end and the cut changes
    // nothing.
    while (count < workFolderNameLimit && graphemes.toNextBoundary() != -1)
        ++count;
    if (count == workFolderNameLimit && graphemes.position() > 0)
        name.truncate(graphemes.position());
    // The cut can fall just after a space, which would otherwise double the one that begins the
    // suffix.
    name = workFolderTrimmed(name, [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; });
    // Title "Q1/Q2: plan" with id "3f2a9c1e-77" gives "Q1-Q2- plan (3f2a9c1e)". The suffix must be
    // made by the same function findExisting uses, or the folder would not be found again.
    return name + workFolderSuffix(notebookId);
}

std::optional<QString> NotebookWorkFolder::findExisting(const QString& notebookId) const
{
    const QString suffix = workFolderSuffix(notebookId);
    QStringList names;
    try {
        names = files().contentsOfDirectory(workFolderBare(visibleRoot));
    }
    catch (const FileSystemError&) {
        return std::nullopt;
    }
    for (const QString& name : names) {
        if (name.endsWith(suffix))
            return workFolderBare(visibleRoot) + QLatin1Char('/') + name;
    }
    return std::nullopt;
}

bool NotebookWorkFolder::isRealDirectory(const QString& path) const
{
    const QString bare = workFolderBare(path);
    return files().isDirectory(bare) && !files().isSymbolicLink(bare);
}

bool NotebookWorkFolder::anythingAt(const QString& path) const
{
    // The link test counts a link as occupying the path even when what it points to is gone.
    return files().fileExists(path) || files().isSymbolicLink(path);
}

void NotebookWorkFolder::moveIfRealDirectory(const std::optional<QString>& source, const QString& destination) const
{
    if (!source || !isRealDirectory(*source))
        return;
    const QString from = workFolderBare(*source);
    const QString to = workFolderBare(destination);
    // Equal paths mean the folder is already in place. Anything else at the destination leaves
    // both sides untouched, so two folders are not merged here.
    if (from == to || anythingAt(to))
        return;
    try {
        files().moveItem(from, to);
    }
    catch (const FileSystemError& error) {
        // Something arrived at the destination after the check: it stays, and so does the source.
        if (!workFolderTaken(error))
            throw;
    }
}

QString NotebookWorkFolder::uniqueDestination(const QString& name, const QString& folder) const
{
    const QString base = workFolderBare(folder) + QLatin1Char('/');
    if (!anythingAt(base + name))
        return base + name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must have text on both sides: "data.csv" becomes "data 2.csv", while ".env" becomes
    // ".env 2" and "notes." becomes "notes. 2".
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = base + stem + QLatin1Char(' ') + QString::number(n) + extension;
        if (!anythingAt(candidate))
            return candidate;
    }
}

void NotebookWorkFolder::moveEntries(const QString& from, const QString& to) const
{
    for (const QString& name : files().contentsOfDirectory(from)) {
        // A name taken between the choice and the move is passed over for the next free one.
        for (int attempt = 0;; ++attempt) {
            try {
                // The free name is chosen afresh on each attempt. After four occupied
                // destinations, or at once for any other error, the exception goes to the caller.
                files().moveItem(from + QLatin1Char('/') + name, uniqueDestination(name, to));
                break;
            }
            catch (const FileSystemError& error) {
                if (!workFolderTaken(error) || attempt >= 3)
                    throw;
            }
        }
    }
}

QString NotebookWorkFolder::prepare(const QString& notebookId, const QString& title) const
{
    FileManager& fm = files();
    const QString work = workFolderBare(folders.work(notebookId));
    const QString root = workFolderBare(visibleRoot);
    const QString visible = root + QLatin1Char('/') + visibleName(title, notebookId);
    fm.createDirectory(root);
    // The runtime's own folder is private to the user.
    fm.createDirectory(QFileInfo(work).path(), 0700);

    if (const std::optional<QString> destination = fm.destinationOfSymbolicLink(work)) {
        // A link may hold a relative destination, which counts from the folder containing the
        // link.
        const QString target = QDir::cleanPath(QDir(QFileInfo(work).path()).absoluteFilePath(*destination));
        if (target == visible) {
            fm.createDirectory(visible);
            return visible + QLatin1Char('/');
        }
        // Usually the folder under its former title. If the link's target is gone, the id suffix
        // is used to look for a folder that was renamed by hand.
        const std::optional<QString> old = anythingAt(target) ? std::optional(target) : findExisting(notebookId);
        // Moved before the link is removed, so a move that throws leaves the link in place.
        moveIfRealDirectory(old, visible);
        fm.removeLink(work);
    }
    else if (isRealDirectory(work)) {
        // An earlier visible folder must take the new name before createDirectory does, because
        // the move refuses an occupied destination. The runtime's entries then join what it
        // already holds.
        moveIfRealDirectory(findExisting(notebookId), visible);
        fm.createDirectory(visible);
        moveEntries(work, visible);
        // Never removed with its contents: whatever the runtime wrote after the listing is moved
        // too, and the folder removed once empty.
        try {
            fm.removeEmptyDirectory(work);
        }
        catch (const FileSystemError& error) {
            if (!workFolderTaken(error))
                throw;
            // One further pass; if the folder has gained entries again by the second removal, that
            // error is passed on.
            moveEntries(work, visible);
            fm.removeEmptyDirectory(work);
        }
    }
    else {
        moveIfRealDirectory(findExisting(notebookId), visible);
    }
    // Covers a notebook with no earlier folder to move, so that the link made next has a directory
    // to point to.
    fm.createDirectory(visible);
    fm.createSymbolicLink(work, visible);
    return visible + QLatin1Char('/');
}

} // namespace keldra
