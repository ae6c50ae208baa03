/*
 * Carries a notebook's runs between the sandcell types and the backend's JSON: claiming a run,
 * opening and ending a session, reporting progress, and moving result and data files. Refusals
 * that belong to normal operation, such as a busy notebook or an attempt that is out of date,
 * become return values, while other API errors are rethrown. File bytes don't pass through the API
 * client: results go straight to a storage address the backend names, and downloads only yield
 * such an address.
 */
#include "api/catalog/NotebookRunAPIClient.h"

#include "api/APIError.h"
#include "api/StorageTransfer.h"
#include "core/JsonCoder.h"
#include "platform/FileManager.h"
#include "platform/SandcellLibrary.h"
#include "platform/URLError.h"

#include <sandcell/LibraryEntries.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keldra {

namespace {

using sandcell::ClaimAnswer;
using sandcell::PostAnswer;
using sandcell::RunClaim;

constexpr std::chrono::seconds resultUploadTimeout{300};

// The JSON bodies here hold text as UTF-8 std::string, which toStdString produces.
std::string runText(const QString& text)
{
    return text.toStdString();
}

std::optional<QString> errorCodeOf(const APIError& error, int status)
{
    // Gives a code only for a server error with exactly this status and a payload. An empty result
    // is unequal to every code, so callers that compare with != rethrow in that case.
    if (error.kind() != APIError::Kind::serverError || error.statusCode() != status || !error.payload())
        return std::nullopt;
    return error.payload()->code;
}

// The result file, opened without following a link; none for anything but a regular file inside
// the results folder (sandboxed code writes there and may leave links to the host's files).
std::unique_ptr<QFile> openResultFile(const QString& path, const std::optional<QString>& resultsFolder, qint64& size)
{
    const QFileInfo info(path);
    if (resultsFolder) {
        // Both folders are resolved through links before they are compared; canonicalPath is empty
        // when a folder doesn't exist, and that counts as a refusal. Only the parent is resolved,
        // so that the file's own name is still checked for a link by the open below.
        const QString folder = QDir(*resultsFolder).canonicalPath();
        const QString parent = info.absoluteDir().canonicalPath();
        // The added slash keeps siblings out: with "/tmp/res", a file in "/tmp/res/a" passes but
        // one in "/tmp/res-old" doesn't.
        if (folder.isEmpty() || parent.isEmpty() || !(parent == folder || parent.startsWith(folder + QLatin1Char('/'))))
            return nullptr;
    }
    // O_NOFOLLOW makes a link as last component fail with ELOOP. O_NONBLOCK keeps the open from
    // waiting for a writer if the name is a FIFO, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A link is refused like anything else that is not a regular file; other failures are
        // the file system's to report.
        if (errno == ELOOP)
            return nullptr;
        throw FileSystemError(FileSystemError::Operation::examine, errno, path);
    }
    struct stat status {};
    // Examines the open descriptor, not the path, so type and size belong to the very file that
    // will be read, even if the name is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    size = status.st_size;
    auto file = std::make_unique<QFile>();
    // Once this succeeds the QFile owns the descriptor and closes it; until then each way out must
    // close it by hand.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace

QString NotebookRunAPIClient::notebookPath(const QString& assetId, const QString& rest)
{
    // The rest is appended unencoded, so callers encode any id they place in it, as
    // fileDownloadURL does.
    return QStringLiteral("/api/private/mobile/notebooks/") + APIClient::pathSegment(assetId) + rest;
}

std::optional<QUrl> NotebookRunAPIClient::transferAddress(const QString& text)
{
    // An empty result means the address is refused, and each caller answers that in its own way:
    // uploadResult and resultDownloadURL return nothing, fileDownloadURL throws.
    return storage_transfer::transferAddress(text);
}

QCoro::Task<ClaimAnswer> NotebookRunAPIClient::claim(QString assetId, QString deviceId, std::vector<QString> capabilities)
{
    // Starts as an array so that no capabilities are sent as [] and not as null.
    json::Json names = json::Json::array();
    for (const QString& name : capabilities)
        names.push_back(runText(name));
    json::Json body{{"deviceId", runText(deviceId)}, {"capabilities", std::move(names)}};
    QString path = notebookPath(assetId, QStringLiteral("/runs/claim"));
    // Stays empty only for a 409 with code "busy". That keeps a busy notebook apart from a reply
    // of JSON null, which means nothing is queued.
    std::optional<json::Json> reply;
    try {
        reply = co_await client_.post<json::Json>(std::move(path), std::move(body));
    } catch (const APIError& error) {
        if (errorCodeOf(error, 409) != QStringLiteral("busy"))
            throw;
    }
    if (!reply)
        co_return ClaimAnswer{ClaimAnswer::Busy{}};
    if (reply->is_null())
        co_return ClaimAnswer{ClaimAnswer::NothingQueued{}};
    // The library decodes bytes, so the parsed reply is written out again for it.
    co_return ClaimAnswer{requiredSandcellLibrary().decodeClaim(QByteArray::fromStdString(reply->dump()))};
}

QCoro::Task<QString> NotebookRunAPIClient::startSession(QString assetId, QString deviceId, QString imageDigest)
{
    json::Json body{{"deviceId", runText(deviceId)}, {"imageDigest", runText(imageDigest)}};
    QString path = notebookPath(assetId, QStringLiteral("/session"));
    const json::Json reply = co_await client_.post<json::Json>(std::move(path), std::move(body));
    co_return json::required<QString>(reply, "sessionId");
}

QCoro::Task<void> NotebookRunAPIClient::endSession(QString assetId, QString sessionId, QString reason)
{
    // Shares its address with startSession; the fields of the body tell the two apart.
    json::Json body{{"sessionId", runText(sessionId)}, {"endReason", runText(reason)}};
    QString path = notebookPath(assetId, QStringLiteral("/session"));
    co_await client_.post<json::Json>(std::move(path), std::move(body));
}

QCoro::Task<PostAnswer> NotebookRunAPIClient::postRunOp(QString runId, json::Json body)
{
    QString path = QStringLiteral("/api/private/mobile/notebooks/runs/") + APIClient::pathSegment(runId);
    try {
        co_await client_.post<json::Json>(std::move(path), std::move(body));
    } catch (const APIError& error) {
        // A 409 with "stale_attempt" or "final" is an answer the caller must act on, so its code
        // is returned. Any other code or status is rethrown. An accepted post gives a PostAnswer
        // without a code.
        const std::optional<QString> code = errorCodeOf(error, 409);
        if (code != QStringLiteral("stale_attempt") && code != QStringLiteral("final"))
            throw;
        co_return PostAnswer{code};
    }
    co_return PostAnswer{};
}

QCoro::Task<PostAnswer> NotebookRunAPIClient::heartbeat(QString runId, QString attemptId)
{
    json::Json body{{"op", "heartbeat"}, {"attemptId", runText(attemptId)}};
    return postRunOp(std::move(runId), std::move(body));
}

QCoro::Task<PostAnswer> NotebookRunAPIClient::reportExecution(QString runId, QString attemptId, QString sessionId,
                                                              QString imageDigest, sandcell::ExecutionReport execution)
{
    // The library's encoded report is parsed back so that it nests as JSON rather than as a quoted
    // string. This method is no coroutine: if encoding or parsing throws, the exception leaves the
    // call itself and not the returned task.
    json::Json body{{"op", "execution"},
                    {"attemptId", runText(attemptId)},
                    {"sessionId", runText(sessionId)},
                    {"imageDigest", runText(imageDigest)},
                    {"execution", json::parse(requiredSandcellLibrary().encodeExecution(execution))}};
    return postRunOp(std::move(runId), std::move(body));
}

QCoro::Task<PostAnswer> NotebookRunAPIClient::finish(QString runId, QString attemptId, QString status)
{
    json::Json body{{"op", "finish"}, {"attemptId", runText(attemptId)}, {"status", runText(status)}};
    return postRunOp(std::move(runId), std::move(body));
}

QCoro::Task<std::optional<QString>> NotebookRunAPIClient::uploadResult(QString assetId, QString file)
{
    qint64 size = 0;
    std::unique_ptr<QFile> opened = openResultFile(file, resultsFolder_, size);
    // Nothing is requested for a refused or empty file. A file that can't be opened for other
    // reasons has already thrown from openResultFile.
    if (!opened || size < 1)
        co_return std::nullopt;
    json::Json body{{"bytes", size}};
    QString path = notebookPath(assetId, QStringLiteral("/results/upload"));
    std::optional<json::Json> place;
    try {
        place = co_await client_.post<json::Json>(std::move(path), std::move(body));
    } catch (const APIError& error) {
        // 413 means the result is too large for the backend, so the caller gets no reference
        // instead of an error.
        if (error.kind() != APIError::Kind::serverError || error.statusCode() != 413)
            throw;
    }
    if (!place)
        co_return std::nullopt;
    const QString storageRef = json::required<QString>(*place, "storageRef");
    const std::optional<QUrl> address = transferAddress(json::required<QString>(*place, "uploadUrl"));
    const QString contentType = json::required<QString>(*place, "contentType");
    // The content type comes from the reply and ends up in a request header, so it is checked
    // before any byte is sent.
    if (!address || !storage_transfer::isHeaderSafe(contentType))
        co_return std::nullopt;
    QByteArray header = contentType.toUtf8();
    // The open file moves into the transfer, so what is sent comes from the descriptor checked
    // earlier, not from a second open by path.
    const int status = co_await storage_transfer::putFile(*address, std::move(opened), std::move(header), resultUploadTimeout);
    // The reference is returned only after a 2xx answer: 204 passes, while 304 or 500 gives
    // nothing.
    if (status < 200 || status > 299)
        co_return std::nullopt;
    co_return storageRef;
}

QCoro::Task<QUrl> NotebookRunAPIClient::fileDownloadURL(QString assetId, QString fileId)
{
    QString path = notebookPath(assetId, QStringLiteral("/files/") + APIClient::pathSegment(fileId) + QStringLiteral("/download"));
    const json::Json place = co_await client_.post<json::Json>(std::move(path), json::Json::object());
    const std::optional<QUrl> url = transferAddress(json::required<QString>(place, "url"));
    if (!url)
        throw URLError(URLError::Code::badURL);
    co_return *url;
}

QCoro::Task<std::optional<QUrl>> NotebookRunAPIClient::resultDownloadURL(QString assetId, QString ref)
{
    json::Json body{{"ref", runText(ref)}, {"format", "parquet"}};
    QString path = notebookPath(assetId, QStringLiteral("/results/export"));
    std::optional<json::Json> place;
    try {
        place = co_await client_.post<json::Json>(std::move(path), std::move(body));
    } catch (const APIError& error) {
        // 404 and 409 mean there is no export to fetch. The caller sees the same empty result when
        // transferAddress refuses the address, so the two cases can't be told apart.
        if (error.kind() != APIError::Kind::serverError || (error.statusCode() != 404 && error.statusCode() != 409))
            throw;
    }
    if (!place)
        co_return std::nullopt;
    co_return transferAddress(json::required<QString>(*place, "url"));
}

QCoro::Task<void> NotebookRunAPIClient::postListing(QString assetId, json::Json listing)
{
    QString path = notebookPath(assetId, QStringLiteral("/listing"));
    // The listing is sent exactly as the caller built it, and the reply is dropped.
    co_await client_.post<json::Json>(std::move(path), std::move(listing));
}

} // namespace keldra
