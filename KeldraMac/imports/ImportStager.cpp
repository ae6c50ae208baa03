/*
 * Copies a chosen file into a folder named by its import id, then takes size, digest and preview
 * from that copy, so that later changes to the source cannot make them disagree. `stage` checks
 * the id and hands `stageNow` to a worker thread; whatever that throws travels back inside a
 * StagingOutcome and is thrown again after the await. Deleting goes through `removeStagingFolder`,
 * which refuses links. The stager holds nothing but the root path, so the folders themselves are
 * its state.
 */
#include "imports/ImportStager.h"

#include "imports/ImportIntakeError.h"
#include "imports/ImportKinds.h"
#include "imports/ImportLineParser.h"
#include "core/PrivateFiles.h"
#include "platform/FileDigest.h"
#include "platform/FileManager.h"
#include "platform/MediaMetadataReader.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <filesystem>
#include <stop_token>
#include <vector>

namespace keldra {

namespace {

// The stop is looked at once per piece, so a cancelled copy still finishes the piece it is on.
constexpr qint64 stagingCopyPiece = 1'048'576;

// What the worker hands back: either `staged` or `error` is set, never both. The exception pointer
// keeps the original type for the rethrow in `stage`.
struct StagingOutcome {
    std::optional<StagedImportFile> staged;
    std::exception_ptr error;
};

// Only a plain file is copied: a pipe or a device named like a text file would block the copy or
// never end.
bool isRegularFile(const QString& path)
{
    // The overload with an error code answers false for a path that is missing or cannot be
    // examined, where the other one would throw. A link to a plain file counts as one.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), error);
}

// Copies at most limit + 1 bytes: a file that grows while it is copied still fails the size check
// after the copy instead of filling the disk. A stop ends it between pieces, as a failure.
bool copyAtMost(const QString& from, const QString& to, qint64 limit, const std::stop_token& stop)
{
    if (!isRegularFile(from))
        return false;
    // NewOnly makes the open fail if the target exists already, so the copy depends on `stageNow`
    // having emptied the folder first.
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !PrivateFiles::open(target, QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    std::vector<char> buffer(stagingCopyPiece);
    qint64 copied = 0;
    // With a limit of 1,048,576 the first read may fill the whole piece; `copied` then equals the
    // limit, so the loop runs again and asks for 1 byte. If that byte exists, `copied` is limit +
    // 1 and the loop ends with a copy that the size check refuses.
    while (copied <= limit) {
        if (stop.stop_requested())
            return false;
        const qint64 read = source.read(buffer.data(), std::min(stagingCopyPiece, limit + 1 - copied));
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (target.write(buffer.data(), read) != read)
            return false;
        copied += read;
    }
    // Writes out what QFile still buffers, so a disk that fills up at the very end counts as a
    // failed copy instead of going unnoticed when the file closes.
    return target.flush();
}

void makeFolder(const QString& path)
{
    if (!PrivateFiles::makeFolder(path))
        throw FileSystemError(FileSystemError::Operation::createFolder, EACCES, path);
}

// A folder of the root, never through a link: removeRecursively would empty the link's target.
void removeStagingFolder(const QString& path)
{
    // isDir follows links, so a link to a folder would pass it; the link test has to stand beside
    // it.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return;
    QDir(path).removeRecursively();
}

// Reads the whole copy into memory, which the size check before it bounds. Text that is not valid
// UTF-8 is refused rather than shown with replacement characters.
ImportPreview textPreview(const QString& stagedPath, const QString& name)
{
    QFile file(stagedPath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(FileSystemError::Operation::examine, EACCES, stagedPath);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(FileSystemError::Operation::examine, EIO, stagedPath);
    // Stateless: a sequence cut off at the end is an error, not state kept for more input.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ImportIntakeError(ImportIntakeError::Kind::notUTF8, name);
    // ConvertInitialBom leaves the byte-order mark in the text as a character, so it is taken off
    // here, before the line parser sees the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    ImportPreview preview;
    preview.kind = ImportPreview::Kind::text;
    preview.subtitleLines = parseImportLines(text);
    // Without an arrow the text is ordinary prose and finding no timed lines is no problem; with
    // one, the user is told why none are shown.
    if (preview.subtitleLines.empty() && text.contains(QLatin1String("-->")))
        preview.subtitleProblem = QStringLiteral("This file looks like subtitles, but no timed lines could be read.");
    preview.text = std::move(text);
    return preview;
}

// Runs on the worker. The name, extension and size checks come before anything is written, so a
// refused file leaves an earlier staging folder of this id untouched.
StagedImportFile stageNow(const QString& root, const QString& folder, const QString& sourcePath,
                          const std::stop_token& stop)
{
    using Kind = ImportIntakeError::Kind;
    const QFileInfo source(sourcePath);
    const QString name = source.fileName();
    if (source.isDir())
        throw ImportIntakeError(Kind::directory, name);
    // Lower-cased so that "Notes.TXT" is looked up, and stored, as "txt". Only the part after the
    // last dot counts.
    const QString extension = source.suffix().toLower();
    const auto kinds = import_kinds::kinds(extension);
    if (kinds.empty())
        throw ImportIntakeError(Kind::unsupported, name);
    const qint64 limit = import_kinds::maxBytes(extension);
    // A missing file passes here and is reported as unreadable when the copy fails.
    if (source.exists() && source.size() > limit)
        throw ImportIntakeError(Kind::tooLarge, name, limit);

    makeFolder(root);
    // Clears what an earlier attempt with the same id left behind; its file would make the copy's
    // NewOnly open fail.
    removeStagingFolder(folder);
    makeFolder(folder);
    const QString stagedPath = folder + QStringLiteral("/source.") + extension;
    // A stop arrives here as a failed copy too, and is reported as unreadable.
    if (!copyAtMost(sourcePath, stagedPath, limit, stop)) {
        removeStagingFolder(folder);
        throw ImportIntakeError(Kind::unreadable, name);
    }
    // Measured again on the copy, since the source may have grown or shrunk after the first check.
    // From here on a throw leaves the folder in place for the caller to remove.
    const qint64 size = QFileInfo(stagedPath).size();
    if (size < 1)
        throw ImportIntakeError(Kind::empty, name);
    if (size > limit)
        throw ImportIntakeError(Kind::tooLarge, name, limit);

    StagedImportFile staged{name, stagedPath, size, fileSha256Hex(stagedPath), kinds, {}};
    // Audio only when it is the sole kind on offer. An extension with several kinds, or with
    // another one, goes on to the document list and otherwise has to decode as text.
    if (kinds == std::vector{ImportKind::audio})
        staged.preview.kind = ImportPreview::Kind::audio;
    else if (import_kinds::documentExtensions().contains(extension))
        staged.preview.kind = ImportPreview::Kind::document;
    else
        staged.preview = textPreview(stagedPath, name);
    return staged;
}

QFuture<StagingOutcome> startStaging(const QString& root, const QString& folder, const QString& sourcePath,
                                     std::stop_token stop)
{
    // Captures copies, because the worker can outlive the references this function was given.
    return QtConcurrent::run([root, folder, sourcePath, stop]() -> StagingOutcome {
        try {
            return {stageNow(root, folder, sourcePath, stop), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
}

QFuture<MediaMetadata> readMetadata(const QString& path)
{
    return QtConcurrent::run([path] { return MediaMetadataReader::read(path); });
}

} // namespace

// Starts a read of its own, as `importRecordingDate` does; neither shares its result with the
// other.
QCoro::Task<std::optional<double>> importAudioDuration(QString path)
{
    QFuture<MediaMetadata> reading = readMetadata(path);
    const MediaMetadata metadata = co_await reading;
    co_return metadata.durationSeconds;
}

QCoro::Task<std::optional<Timestamp>> importRecordingDate(QString path)
{
    QFuture<MediaMetadata> reading = readMetadata(path);
    const MediaMetadata metadata = co_await reading;
    co_return metadata.creationDate;
}

// Parses and prints back: QUuid accepts braces and upper case but prints lower case without
// braces, so just that one spelling compares equal. Something like "../x" parses to the null UUID
// and is refused.
bool isImportId(const QString& id)
{
    const QUuid uuid = QUuid::fromString(id);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == id;
}

// Joins without checking the id; `stage` and `remove` check it before they call this.
QString ImportStager::folderOf(const QString& id) const
{
    return root_ + u'/' + id;
}

QCoro::Task<StagedImportFile> ImportStager::stage(QString sourcePath, QString id, std::stop_token stop) const
{
    if (!isImportId(id))
        throw ImportIntakeError(ImportIntakeError::Kind::unreadable, QFileInfo(sourcePath).fileName());
    QFuture<StagingOutcome> staging = startStaging(root_, folderOf(id), sourcePath, std::move(stop));
    StagingOutcome outcome = co_await staging;
    // Must come before `staged` is dereferenced, which is empty whenever an error is set.
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.staged);
}

void ImportStager::remove(const QString& id) const
{
    // An id such as ".." would otherwise name the folder above the root; anything but an import id
    // is ignored.
    if (isImportId(id))
        removeStagingFolder(folderOf(id));
}

void ImportStager::removeOrphans(const QSet<QString>& keeping) const
{
    // Leaving out "." and ".." matters: they would stand for the root itself and its parent. Links
    // to folders are listed, but `removeStagingFolder` passes over them.
    const QFileInfoList entries = QDir(root_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // Folders with names that are no import ids go as well. An import still being staged must
        // be in `keeping`, or its folder is deleted during the copy.
        if (!keeping.contains(entry.fileName()))
            removeStagingFolder(entry.filePath());
    }
}

} // namespace keldra
