/*
 * Turns the signals of a QNetworkReply into reads a coroutine can await. Each signal calls wake(),
 * which resumes the coroutine parked in waiting_; waitForHead() and next() then look at the reply
 * again and either return, throw or park once more. There is room for one parked coroutine, so a
 * stream takes one pending call at a time. Await waitForHead() before using status() or header(),
 * then take the body through next() or readAll().
 */
#include "NetworkReplyStream.h"

#include "sandcell/VerifiedDownloader.h"

#include <QNetworkReply>

namespace sandcell {

namespace {

// Qt's own error texts quote the address, which may be signed: only these fixed words go on.
const char* replyFailureWords(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return "the server refused the connection";
    case QNetworkReply::HostNotFoundError:
        return "the server could not be found";
    case QNetworkReply::TimeoutError:
    // Qt reports a reply aborted by its transfer timeout as cancelled, hence the shared words.
    case QNetworkReply::OperationCanceledError:
        return "it timed out";
    case QNetworkReply::SslHandshakeFailedError:
        return "a secure connection could not be made";
    case QNetworkReply::RemoteHostClosedError:
        return "the connection was lost";
    default:
        return "the network failed";
    }
}

// Statuses Qt turns into errors: the answer itself arrived, its status tells.
bool isStatusReplyError(QNetworkReply::NetworkError error)
{
    // A 404, for example, gives ContentNotFoundError, which lies in the first range.
    // ContentReSendError lies there too but means the request could not be sent again, so it stays
    // a network failure.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError
            && error != QNetworkReply::ContentReSendError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

NetworkReplyStream::NetworkReplyStream(QNetworkReply* reply, QString fileName)
    : reply_(reply), fileName_(std::move(fileName))
{
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_, [this] { wake(); });
    QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { wake(); });
    QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { wake(); });
}

NetworkReplyStream::~NetworkReplyStream()
{
    // Disconnecting comes first because abort() emits finished() at once, which would resume a
    // coroutine on a stream being destroyed.
    QObject::disconnect(reply_, nullptr, reply_, nullptr);
    if (!reply_->isFinished())
        reply_->abort();
    // The destructor may run inside one of the reply's own signals, through wake(), so the reply
    // must not be deleted on the spot.
    reply_->deleteLater();
}

void NetworkReplyStream::wake()
{
    // The handle is cleared before resuming, since the coroutine may park again and store a new
    // one. It may also destroy the stream, so no member may be touched after resume().
    if (auto waiting = std::exchange(waiting_, {}))
        waiting.resume();
}

bool NetworkReplyStream::hasHead() const
{
    return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void NetworkReplyStream::throwIfFailed() const
{
    const QNetworkReply::NetworkError error = reply_->error();
    // With a 404 head this returns quietly, and the caller judges by status().
    if (error == QNetworkReply::NoError || (hasHead() && isStatusReplyError(error)))
        return;
    throw VerifiedDownloader::TransferError(
        QStringLiteral("The download of %1 failed: %2.").arg(fileName_, QLatin1String(replyFailureWords(error)))
            .toStdString());
}

// Qt now and then finishes a reply whose connection closed mid-body without an error; the
// announced length tells, and the bytes that came stay for a resumption.
void NetworkReplyStream::throwIfShort() const
{
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    // With 1000 bytes announced and 600 handed out, this throws; without an announced length there
    // is nothing to compare.
    if (announced.isValid() && received_ < announced.toLongLong())
        throw VerifiedDownloader::TransferError(
            QStringLiteral("The download of %1 failed: the connection was lost.").arg(fileName_).toStdString());
}

QCoro::Task<void> NetworkReplyStream::waitForHead()
{
    // Any of the three signals can wake this, so the condition is checked again each time.
    while (!hasHead() && !reply_->isFinished())
        co_await Change{this};
    if (!hasHead())
        throwIfFailed();
}

int NetworkReplyStream::status() const
{
    return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray NetworkReplyStream::header(const QByteArray& name) const
{
    return reply_->rawHeader(name);
}

QCoro::Task<std::optional<QByteArray>> NetworkReplyStream::next()
{
    while (true) {
        // Buffered bytes go out before the finished check, so a transfer that fails midway still
        // delivers what arrived and throws on a later call.
        if (reply_->bytesAvailable() > 0) {
            QByteArray bytes = reply_->readAll();
            received_ += bytes.size();
            co_return bytes;
        }
        if (reply_->isFinished()) {
            throwIfFailed();
            throwIfShort();
            co_return std::nullopt;
        }
        co_await Change{this};
    }
}

QCoro::Task<QByteArray> NetworkReplyStream::readAll()
{
    QByteArray body;
    while (auto bytes = co_await next())
        body += *bytes;
    co_return body;
}

} // namespace sandcell
