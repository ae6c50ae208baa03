#include "URLSession.h"

#include "URLError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace keldra {

namespace {

URLError::Code codeFor(QNetworkReply::NetworkError error, bool timedOut)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return URLError::Code::cannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
        return URLError::Code::networkConnectionLost;
    case QNetworkReply::HostNotFoundError:
        return URLError::Code::cannotFindHost;
    case QNetworkReply::TimeoutError:
        return URLError::Code::timedOut;
    case QNetworkReply::OperationCanceledError:
        return timedOut ? URLError::Code::timedOut : URLError::Code::cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return URLError::Code::secureConnectionFailed;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return URLError::Code::notConnectedToInternet;
    case QNetworkReply::ProtocolUnknownError:
        return URLError::Code::unsupportedURL;
    case QNetworkReply::ProtocolFailure:
        return URLError::Code::badServerResponse;
    default:
        return URLError::Code::unknown;
    }
}

// Errors Qt derives from an HTTP status: the reply itself is complete and its status tells.
bool isHTTPStatusError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError
            && error != QNetworkReply::ContentReSendError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

URLSession::URLSession(int connectionsPerHost)
    : manager_(std::make_unique<QNetworkAccessManager>()), admission_(connectionsPerHost)
{
    manager_->setAutoDeleteReplies(false);
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // A 401 with WWW-Authenticate asks for credentials: give none, the status decides.
}

URLSession::~URLSession() = default;

QNetworkReply* URLSession::start(const URLRequest& request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return manager_->sendCustomRequest(networkRequest, request.method, request.body);
}

QCoro::Task<DataReply> URLSession::data(URLRequest request)
{
    HostAdmission::Entry entry(admission_, request.url, request.timeout, request.owner);
    HostAdmission::Slot slot = co_await entry.taken();
    ByteStream stream(start(request), request.timeout, request.owner, std::move(slot));
    QByteArray body;
    while (auto chunk = co_await stream.next())
        body += *chunk;
    stream.throwIfShort(body.size());
    co_return DataReply{std::move(body), stream.response()};
}

QCoro::Task<StreamReply> URLSession::bytes(URLRequest request)
{
    HostAdmission::Entry entry(admission_, request.url, request.timeout, request.owner);
    HostAdmission::Slot slot = co_await entry.taken();
    auto stream = std::make_unique<ByteStream>(start(request), request.timeout, request.owner, std::move(slot));
    co_await stream->waitForHead();
    stream->throwIfFailed();
    HTTPResponse response = stream->response();
    co_return StreamReply{std::move(stream), std::move(response)};
}

ByteStream::ByteStream(QNetworkReply* reply, std::chrono::milliseconds idleTimeout,
                       const std::optional<QPointer<QObject>>& owner, HostAdmission::Slot slot)
    : reply_(reply), slot_(std::move(slot)), idleTimer_(new QTimer(this)), idleTimeout_(idleTimeout)
{
    if (owner) {
        if (!*owner)
            reply_->abort();
        else
            connect(owner->data(), &QObject::destroyed, reply_, [reply] {
                if (!reply->isFinished())
                    reply->abort();
            });
    }
    idleTimer_->setSingleShot(true);
    connect(idleTimer_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        reply_->abort();
    });
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        headReceived_ = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        wake();
    });
    connect(reply_, &QNetworkReply::readyRead, this, &ByteStream::wake);
    connect(reply_, &QNetworkReply::finished, this, [this] {
        slot_.release();
        wake();
    });
    connect(reply_, &QNetworkReply::uploadProgress, idleTimer_, [this] { idleTimer_->start(idleTimeout_); });
    connect(reply_, &QNetworkReply::downloadProgress, idleTimer_, [this] { idleTimer_->start(idleTimeout_); });
    idleTimer_->start(std::max(idleTimeout - slot_.waited(), std::chrono::milliseconds(0)));
}

ByteStream::~ByteStream()
{
    reply_->disconnect(this);
    if (!reply_->isFinished())
        reply_->abort();
    reply_->deleteLater();
}

void ByteStream::wake()
{
    if (auto waiting = std::exchange(waiting_, {}))
        waiting.resume();
}

QCoro::Task<void> ByteStream::waitForHead()
{
    while (!headReceived_ && !reply_->isFinished())
        co_await change();
}

QCoro::Task<std::optional<QByteArray>> ByteStream::next()
{
    while (true) {
        if (reply_->bytesAvailable() > 0)
            co_return reply_->readAll();
        if (reply_->isFinished()) {
            idleTimer_->stop();
            throwIfFailed();
            co_return std::nullopt;
        }
        co_await change();
    }
}

QCoro::Task<QByteArray> ByteStream::read(qsizetype limit)
{
    QByteArray bytes;
    while (bytes.size() < limit) {
        if (reply_->bytesAvailable() > 0) {
            bytes += reply_->read(limit - bytes.size());
            continue;
        }
        if (reply_->isFinished()) {
            throwIfFailed();
            break;
        }
        co_await change();
    }
    co_return bytes;
}

HTTPResponse ByteStream::response() const
{
    HTTPResponse response;
    response.statusCode = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply_->url();
    response.headers = reply_->rawHeaderPairs();
    return response;
}

bool endedBeforeAnnouncedLength(const QNetworkReply& reply, qint64 received)
{
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return announced.isValid() && (encoding.isEmpty() || encoding == "identity") && received < announced.toLongLong();
}

void ByteStream::throwIfShort(qint64 received) const
{
    if (endedBeforeAnnouncedLength(*reply_, received))
        throw URLError(URLError::Code::networkConnectionLost);
}

void ByteStream::throwIfFailed() const
{
    const auto error = reply_->error();
    const bool hasHead = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (error != QNetworkReply::NoError && !(hasHead && isHTTPStatusError(error)))
        throw URLError(codeFor(error, timedOut_));
}

} // namespace keldra
