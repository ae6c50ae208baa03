/*
 * Brings one local data file into a notebook through a fixed chain in attach: local checks, a
 * digest, an announcement to the backend, a PUT to storage where still needed, and a confirmation.
 * The announcement needs the size and digest, and the confirmation needs the file id that the
 * announcement returned. An owner destroyed along the way ends the chain with a cancelled URLError
 * at the next check. Failures leave attach as exceptions, which failureMessage can turn into a
 * sentence for the user.
 */
#include "chat/NotebookDataAttach.h"

#include "api/APIError.h"
#include "api/RequestBuilder.h"
#include "api/StorageTransfer.h"
#include "api/catalog/NotebookFileEndpoints.h"
#include "core/LoopbackHost.h"
#include "platform/FileDigest.h"
#include "platform/FileManager.h"
#include "platform/FileTypes.h"
#include "platform/URLError.h"
#include "platform/URLSession.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace keldra {

UploadProgress::UploadProgress(std::function<void(double)> report, QObject* parent)
    : QObject(parent), report(std::move(report))
{
}

void UploadProgress::didSendBodyData(qint64 sent, qint64 expected) const
{
    if (expected <= 0)
        return;
    report(static_cast<double>(sent) / static_cast<double>(expected));
}

namespace NotebookDataAttach {

namespace {

constexpr std::chrono::seconds uploadTimeout{600};

// Carries the worker's result or its exception back as a plain value, so attach can rethrow the
// original exception type on its own side. A null error means hex is valid.
struct DigestOutcome {
    QString hex;
    std::exception_ptr error;
};

// Tells a destroyed owner from one that was never given: the QPointer is null in both cases, so
// owned_ remembers which it was. Without an owner, gone() stays false and the call runs to its
// end.
class OwnerGone {
public:
    explicit OwnerGone(QObject* owner) : owner_(owner), owned_(owner != nullptr) {}
    bool gone() const { return owned_ && owner_.isNull(); }
    // Nothing of a call whose owner is gone goes on: no request, no progress.
    void stopIfGone() const
    {
        if (gone())
            throw URLError(URLError::Code::cancelled);
    }

private:
    QPointer<QObject> owner_;
    bool owned_;
};

// PUTs the file's bytes as they are read from disk, with the upload's own timer and no credentials.
// Redirects are not followed: the bytes go to the checked address or nowhere.
QCoro::Task<int> putFile(QUrl address, QString path, QString contentType, std::function<void(double)> report,
                         QObject* owner)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw FileReadError(QStringLiteral("The file couldn't be read"));
    URLRequest request{.url = address, .method = "PUT", .timeout = uploadTimeout};
    request.setValue("Content-Type", contentType.toUtf8());
    // The transfer reads the file until it finishes.
    request.bodyDevice = std::move(file);
    request.followRedirects = false;
    // Shared because std::function needs a copyable closure; the callback's copies keep the
    // progress object alive for as long as the request holds them.
    auto progress = std::make_shared<UploadProgress>(std::move(report));
    request.uploaded = [progress](qint64 sent, qint64 total) { progress->didSendBodyData(sent, total); };
    if (owner)
        request.owner = QPointer<QObject>(owner);
    const DataReply reply = co_await storage_transfer::session().data(std::move(request));
    co_return reply.response.statusCode;
}

} // namespace

AttachError AttachError::refused(QString message)
{
    return AttachError(Kind::refused, std::move(message), 0);
}

AttachError AttachError::uploadFailed(int statusCode)
{
    return AttachError(Kind::uploadFailed, QString(), statusCode);
}

QString AttachError::userMessage() const
{
    if (kind_ == Kind::refused)
        return message_;
    return QStringLiteral("The upload failed (HTTP %1); try again").arg(statusCode_);
}

QString sha256Hex(const QString& path)
{
    try {
        return fileSha256Hex(path);
    } catch (const FileSystemError&) {
        throw FileReadError(QStringLiteral("The file couldn't be read"));
    }
}

bool isAcceptableUploadAddress(const QUrl& address, const QUrl& apiBase)
{
    if (!address.isValid() || address.isRelative() || address.host().isEmpty())
        return false;
    // QUrl keeps schemes in lower case, so an address written with HTTPS matches too.
    if (address.scheme() == QLatin1String("https"))
        return true;
    // Plain http only between this machine and a backend on it; anything else would let a reply
    // send the user's file unencrypted, or to another program on this machine.
    return address.scheme() == QLatin1String("http") && isLoopbackHost(address.host())
        && isLoopbackHost(apiBase.host());
}

QCoro::Task<Attached> attach(QUrl fileURL, QString notebookId, APIClient client,
                             std::function<void(double)> progress, QObject* owner)
{
    const OwnerGone ownerGone(owner);
    const auto report = [progress, ownerGone](double fraction) {
        if (progress && !ownerGone.gone())
            progress(fraction);
    };
    const APIClient ownedClient = owner ? client.ownedBy(owner) : client;
    const NotebookFileEndpoints endpoints(ownedClient);

    // toLocalFile gives an empty path for a URL that isn't a local file, which is then reported as
    // not found.
    const QString path = fileURL.toLocalFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw FileReadError(QStringLiteral("The file couldn't be found"));
    const qint64 size = info.size();
    if (size < 1)
        throw AttachError::refused(QStringLiteral("The file is empty"));
    // The limit is 500 times 1,048,576 bytes, inclusive: 524,288,000 bytes pass and one more is
    // refused. This runs before hashing, so an oversized file is never read.
    if (size > maximumBytes)
        throw AttachError::refused(QStringLiteral("A data file can be at most 500 MB; this one is ")
                                   + FileTypes::byteCountText(size, QLocale()));

    auto hashing = QtConcurrent::run([path]() -> DigestOutcome {
        try {
            return {sha256Hex(path), nullptr};
        } catch (...) {
            return {QString(), std::current_exception()};
        }
    });
    const DigestOutcome digest = co_await std::move(hashing);
    if (digest.error)
        std::rethrow_exception(digest.error);
    ownerGone.stopIfGone();

    auto starting = endpoints.startFile(notebookId, NotebookFileStartRequest{info.fileName(), size, digest.hex});
    const NotebookFileStart start = co_await std::move(starting);
    ownerGone.stopIfGone();

    if (!start.uploaded) {
        if (!start.uploadUrl || !start.contentType || !storage_transfer::isHeaderSafe(*start.contentType))
            throw AttachError::uploadFailed(0);
        // Strict parsing makes a malformed address invalid instead of repairing it, and the check
        // below then turns it down.
        const QUrl address(*start.uploadUrl, QUrl::StrictMode);
        if (!isAcceptableUploadAddress(address, RequestBuilder::url(QStringLiteral("/"), {})))
            throw AttachError::uploadFailed(0);
        // The raw owner pointer is still good here because stopIfGone ran after the last
        // suspension. A new co_await in between would need its own check before this call.
        auto putting = putFile(address, path, *start.contentType, report, owner);
        const int status = co_await std::move(putting);
        ownerGone.stopIfGone();
        // Since redirects aren't followed, a 3xx reply also counts as a failure and the file is
        // not confirmed.
        if (status < 200 || status > 299)
            throw AttachError::uploadFailed(status);
    }
    // Also reached when the backend already held the bytes, so progress ends at full either way.
    // The confirmation is still to come and can fail.
    report(1.0);

    auto completing = endpoints.completeFile(notebookId, start.fileId);
    const NotebookFileCompleted completed = co_await std::move(completing);
    ownerGone.stopIfGone();
    co_return Attached{completed.fileId, completed.name, shapeText(completed.profile)};
}

// Lists at most eight column names, then an ellipsis: nine columns with an estimated 1200 rows
// start with "9 columns (", show eight names and end in "about 1,200 rows" under an English
// locale.
QString shapeText(const NotebookFileProfile& profile)
{
    const auto n = static_cast<qsizetype>(profile.columns.size());
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(n, 8); ++i)
        names.append(profile.columns[static_cast<std::size_t>(i)].name);
    QString text = QString::number(n) + QStringLiteral(" column") + (n == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + (n > 8 ? QStringLiteral(", \u2026") : QString())
        + QStringLiteral("), ");
    if (!profile.rowCountExact)
        text += QStringLiteral("about ");
    text += QLocale().toString(profile.rowCount) + QStringLiteral(" row")
        + (profile.rowCount == 1 ? QString() : QStringLiteral("s"));
    return text;
}

// The error must not be null, as rethrowing a null exception_ptr is undefined.
QString failureMessage(const std::exception_ptr& error)
{
    const QString fallback = QStringLiteral("Upload failed");
    try {
        std::rethrow_exception(error);
    } catch (const AttachError& attachError) {
        return attachError.userMessage();
    } catch (const APIError& apiError) {
        if (apiError.kind() != APIError::Kind::serverError)
            return fallback;
        // The payload's message wins over serverMessage, and the fixed fallback is used when both
        // are absent.
        if (apiError.payload() && apiError.payload()->message)
            return *apiError.payload()->message;
        return apiError.serverMessage().value_or(fallback);
    } catch (...) {
        return fallback;
    }
}

} // namespace NotebookDataAttach

} // namespace keldra
