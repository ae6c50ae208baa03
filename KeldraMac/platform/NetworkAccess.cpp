/*
 * Puts the program's network requests behind a library opened on first use. makeNetworkClient
 * returns that library's client or, when it cannot be opened, one whose transfers have already
 * failed, so callers follow the same path either way. NetworkReply wraps a transfer and turns its
 * callbacks into Qt signals. applicationClient keeps a shared client alive for as long as the
 * application object.
 */
#include "platform/NetworkAccess.h"

#include "platform/OpenedLibrary.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace keldra {

namespace {

const NetworkEntries* networkEntries()
{
    // Opened at most once; a null result is remembered too, and every later client is then the
    // unavailable one.
    static const auto* const entries = static_cast<const NetworkEntries*>(openOwnEntries(
        ownLibraryPath(KELDRA_NETWORK_LIBRARY_FILE), networkEntriesSymbol,
        QStringLiteral("[NetworkAccess] No network requests can be made: ")));
    return entries;
}

// A transfer that never started: finished from the start, its end told on the next turn of the
// event loop, as a failed connection's would be.
class UnstartedTransfer final : public Transfer {
public:
    explicit UnstartedTransfer(QUrl url) : url_(std::move(url)) {}

    void setEvents(Events events) override
    {
        // The timer below is bound to this object. Replacing it here, or destroying the transfer,
        // cancels a call that has not run yet.
        context_ = std::make_unique<QObject>();
        // Deferred, because NetworkReply calls setEvents from its constructor, when nobody can
        // have connected to its signals yet.
        if (events.finished)
            QTimer::singleShot(0, context_.get(), std::move(events.finished));
    }
    qint64 bytesAvailable() const override { return 0; }
    QByteArray read(qint64) override { return {}; }
    QByteArray readAll() override { return {}; }
    bool isFinished() const override { return true; }
    void abort() override {}
    TransferError error() const override { return TransferError::other; }
    QString errorString() const override { return QStringLiteral("the network library could not be loaded"); }
    std::optional<int> statusCode() const override { return std::nullopt; }
    QUrl url() const override { return url_; }
    HTTPHeaders headers() const override { return {}; }
    bool fromCache() const override { return false; }

private:
    QUrl url_;
    std::unique_ptr<QObject> context_;
};

class UnavailableClient final : public NetworkClient {
public:
    std::unique_ptr<Transfer> start(const NetworkRequest& request) override
    {
        return std::make_unique<UnstartedTransfer>(request.url);
    }
    void abortAll() override {}
    void abortAllNow() override {}
    void clearCacheAndCookies() override {}
    int removeCookies(const QString&) override { return 0; }
};

} // namespace

std::unique_ptr<NetworkClient> makeNetworkClient(const NetworkClient::Options& options)
{
    if (const NetworkEntries* entries = networkEntries())
        return entries->makeClient(options);
    return std::make_unique<UnavailableClient>();
}

namespace {

class ClientHolder : public QObject {
public:
    explicit ClientHolder(const NetworkClient::Options& options)
        : QObject(QCoreApplication::instance()), client(makeNetworkClient(options))
    {
    }

    const std::unique_ptr<NetworkClient> client;
};

} // namespace

NetworkClient& applicationClient(QPointer<QObject>& holder, const NetworkClient::Options& options)
{
    // The QPointer turns null when the application deletes the holder, and a later call then makes
    // a new one. While the holder lives, the options passed in are ignored.
    if (!holder)
        holder = new ClientHolder(options);
    // The cast is unchecked, so a holder passed here must have been filled by this function.
    return *static_cast<ClientHolder*>(holder.data())->client;
}

std::optional<QByteArray> headerValue(const HTTPHeaders& headers, QByteArrayView name)
{
    for (const auto& [key, value] : headers) {
        // Header names ignore case, and the first match wins when a name is repeated.
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

NetworkReply::NetworkReply(std::unique_ptr<Transfer> transfer, QObject* parent)
    : QObject(parent), transfer_(std::move(transfer))
{
    transfer_->setEvents({
        .head = [this] { emit headReceived(); },
        .readyRead = [this] { emit readyRead(); },
        .finished = [this] { emit finished(); },
        .downloaded = [this](qint64 received, qint64 total) { emit downloadProgress(received, total); },
        .uploaded = [this](qint64 sent, qint64 total) { emit uploadProgress(sent, total); },
    });
}

NetworkReply::~NetworkReply() = default;

std::optional<QByteArray> NetworkReply::header(QByteArrayView name) const
{
    return headerValue(transfer_->headers(), name);
}

std::optional<qint64> NetworkReply::announcedLength() const
{
    bool valid = false;
    // A missing header becomes an empty text, which does not parse, so it gives none just as "abc"
    // or "-1" does; " 512 " gives 512.
    const qint64 length = header("Content-Length").value_or(QByteArray()).trimmed().toLongLong(&valid);
    return valid && length >= 0 ? std::optional(length) : std::nullopt;
}

} // namespace keldra
