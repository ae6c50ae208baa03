/*
 * Moves whole files between the disk and the backend in coroutines, and makes the names and
 * sentences shown around those transfers. An import opens the file, asks the backend for an upload
 * place, sends the bytes there and then has a notebook made from the stored upload. Exports write
 * through a QSaveFile, so a throw at any step before the commit leaves an existing destination
 * file as it was. Failures travel as exceptions, which the sentence functions at the end turn into
 * text.
 */
#include "notebooks/NotebookFiles.h"

#include "api/APIError.h"
#include "api/StorageTransfer.h"
#include "api/catalog/NotebookTransferEndpoints.h"
#include "core/Graphemes.h"
#include "platform/FileManager.h"
#include "platform/URLError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keldra::NotebookFiles {

namespace {

constexpr std::chrono::seconds notebookUploadTimeout{300};
constexpr std::chrono::seconds resultDownloadTimeout{300};
constexpr int safeNameLength = 120;

// The file opened for the upload, with its size; the file system's error when it cannot be.
std::unique_ptr<QFile> openImportFile(const QString& path, qint64& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileSystemError(FileSystemError::Operation::examine, errno, path);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // close() may overwrite errno, so the cause of the fstat failure is kept first.
        const int code = errno;
        ::close(fd);
        throw FileSystemError(FileSystemError::Operation::examine, code, path);
    }
    // For anything but a regular file, such as a pipe, st_size is no reliable length, so 0 is
    // reported.
    bytes = S_ISREG(status.st_mode) ? qint64(status.st_size) : 0;
    auto file = std::make_unique<QFile>();
    // After a successful open the QFile owns the descriptor and closes it when destroyed,
    // including when a later step of the import throws.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileSystemError(FileSystemError::Operation::examine, EIO, path);
    }
    return file;
}

QUrl checkedTransferAddress(const QString& text)
{
    const std::optional<QUrl> address = storage_transfer::transferAddress(text);
    if (!address)
        throw URLError(URLError::Code::badURL);
    return *address;
}

// The place is held by reference across the suspension, so the caller must keep it alive until the
// task ends; importNotebook does so by awaiting it directly.
QCoro::Task<void> uploadImportFile(const UploadPlace& place, std::unique_ptr<QFile> file)
{
    const QUrl address = checkedTransferAddress(place.uploadUrl);
    // The content type comes from the backend and goes into a request header, so it is checked
    // before anything is sent.
    if (!storage_transfer::isHeaderSafe(place.contentType))
        throw URLError(URLError::Code::badServerResponse);
    QByteArray contentType = place.contentType.toUtf8();
    const int status =
        co_await storage_transfer::putFile(address, std::move(file), std::move(contentType), notebookUploadTimeout);
    if (status < 200 || status > 299)
        throw URLError(URLError::Code::cannotWriteToFile);
}

// QSaveFile also refuses to commit after an earlier write error, so this catches failed writes as
// well as a failed rename.
void commitOrThrow(QSaveFile& file)
{
    if (!file.commit())
        throw FileSystemError(FileSystemError::Operation::move, EIO, file.fileName());
}

void openForReplacing(QSaveFile& file)
{
    // A save file only replaces what is there once it is committed; until then the earlier file stays.
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError(FileSystemError::Operation::copy, EACCES, file.fileName());
}

} // namespace

// Arguments are taken by value because the coroutine outlives the call expression: a reference to
// a caller's temporary could dangle after the first suspension.
QCoro::Task<Imported> importNotebook(QString filePath, QString title, APIClient client)
{
    qint64 bytes = 0;
    // Opening comes before any request, so an unreadable file fails without the backend being
    // asked. The size announced and the bytes sent come from the same open file, even if the path
    // is replaced meanwhile.
    std::unique_ptr<QFile> file = openImportFile(filePath, bytes);
    const NotebookTransferEndpoints endpoints(client);
    UploadRequest request;
    request.bytes = bytes;
    const UploadPlace place = co_await endpoints.importPlace(std::move(request));
    co_await uploadImportFile(place, std::move(file));
    ImportRequest created{place.storageRef, std::move(title)};
    co_return co_await endpoints.importUploaded(std::move(created));
}

QCoro::Task<void> exportNotebook(QString notebookId, QString destination, APIClient client)
{
    const NotebookTransferEndpoints endpoints(client);
    const ConditionalReply reply = co_await endpoints.jupyterFile(std::move(notebookId));
    // Only a 200 with a body is a file to save; another success status, or a 304, is treated as a
    // bad response.
    if (reply.statusCode != 200 || !reply.body)
        throw URLError(URLError::Code::badServerResponse);
    QSaveFile file(destination);
    openForReplacing(file);
    if (file.write(*reply.body) != reply.body->size())
        throw FileSystemError(FileSystemError::Operation::copy, EIO, destination);
    commitOrThrow(file);
}

QCoro::Task<void> exportResult(QString notebookId, NotebookResultRow row, QString format, QString destination,
                               APIClient client)
{
    const NotebookTransferEndpoints endpoints(client);
    ResultExportRequest request{row.executionId, row.ref, std::move(format)};
    const ResultExportPlace place = co_await endpoints.resultExport(std::move(notebookId), std::move(request));
    // The address is checked before the destination is opened, so a bad one touches nothing on
    // disk.
    const QUrl address = checkedTransferAddress(place.url);
    QSaveFile file(destination);
    openForReplacing(file);
    const int status = co_await storage_transfer::downloadInto(address, file, resultDownloadTimeout);
    // Leaving here destroys the save file uncommitted, which discards whatever the download had
    // already written.
    if (status != 200)
        throw URLError(URLError::Code::badServerResponse);
    commitOrThrow(file);
}

// Each forbidden character becomes one space, so "a/b" gives "a b". Trimming comes afterwards so
// that spaces made this way at the ends go too: "/sales?" gives "sales", and "//" ends up as
// "Notebook".
QString safeFileName(const QString& text)
{
    static const QString forbidden = QStringLiteral("/\\:?%*|\"<>");
    QString joined;
    joined.reserve(text.size());
    for (const QChar c : text)
        joined.append(forbidden.contains(c) ? QLatin1Char(' ') : c);
    const QString trimmed = [&] {
        qsizetype start = 0;
        qsizetype end = joined.size();
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (start < end && blank(joined.at(start)))
            ++start;
        while (end > start && blank(joined.at(end - 1)))
            --end;
        return joined.mid(start, end - start);
    }();
    if (trimmed.isEmpty())
        return QStringLiteral("Notebook");
    return leadingCharacters(trimmed, safeNameLength);
}

QString importTitle(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot in first place does not start an extension: ".ipynb" stays whole, "a.tar.gz" gives
    // "a.tar", and a name without a dot (index -1) is unchanged.
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString resultFileName(const NotebookResultRow& row, const QString& format)
{
    qsizetype start = 0;
    qsizetype end = row.ref.size();
    // Marks are stripped at both ends but kept inside. A ref of nothing but "#" leaves an empty
    // range, which safeFileName turns into "Notebook".
    while (start < end && row.ref.at(start) == QLatin1Char('#'))
        ++start;
    while (end > start && row.ref.at(end - 1) == QLatin1Char('#'))
        --end;
    // The extension is added after the length limit is applied, so a long ref cannot cut it off.
    return safeFileName(row.ref.mid(start, end - start)) + QLatin1Char('.') + format;
}

QString resultExportMessage(const NotebookResultRow& row, const QString& format, const QLocale& locale)
{
    const QString label = format == QLatin1String("csv") ? QStringLiteral("CSV") : QStringLiteral("Parquet");
    // One arg() call with all three strings replaces the markers in a single pass, so a "%2"
    // inside the ref is left as text.
    return QStringLiteral("Export every row of %1 (%2 rows) as %3.").arg(row.ref, locale.toString(row.rowCount), label);
}

QString importFailureSentence(const std::exception_ptr& error)
{
    // Rethrowing is the way to reach the type of a stored exception. The pointer must not be null,
    // here and in failureDescription.
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        if (e.kind() != APIError::Kind::serverError)
            return e.userSentence();
        // An empty body gives an empty server message: nothing to show the user.
        if (e.payload() && e.payload()->message && !e.payload()->message->isEmpty())
            return *e.payload()->message;
        if (e.serverMessage() && !e.serverMessage()->isEmpty())
            return *e.serverMessage();
        return QStringLiteral("Something went wrong. Please try again.");
    } catch (...) {
        return failureDescription(error);
    }
}

QString failureDescription(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.userMessage();
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

} // namespace keldra::NotebookFiles
