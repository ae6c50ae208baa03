/*
 * Runs HTTP transfers as coroutines. A request first waits for its host's slot, then its transfer
 * starts and a ByteStream takes over both. Transfer events call wake(), which resumes the
 * coroutine suspended in the stream, and that coroutine checks the transfer's state again before
 * going on. The idle timer ends a silent transfer by aborting it, and timedOut_ later tells that
 * abort from an ordinary cancellation.
 */
#include "URLSession.h"

#include "URLError.h"

#include "NetworkAccess.h"

#include <QTimer>

#include <algorithm>

namespace keldra {

namespace {

URLError::Code codeFor(TransferError error, bool timedOut)
{
    switch (error) {
    case TransferError::connectionRefused:
        return URLError::Code::cannotConnectToHost;
    case TransferError::remoteHostClosed:
        return URLError::Code::networkConnectionLost;
    case TransferError::hostNotFound:
        return URLError::Code::cannotFindHost;
    case TransferError::timedOut:
        return URLError::Code::timedOut;
    case TransferError::cancelled:
        // The idle timer ends a transfer by aborting it, so the transfer reports a cancellation;
        // the flag turns it back into a timeout.
        return timedOut ? URLError::Code::timedOut : URLError::Code::cancelled;
    case TransferError::secureConnectionFailed:
        return URLError::Code::secureConnectionFailed;
    case TransferError::offline:
        return URLError::Code::notConnectedToInternet;
    case TransferError::unsupportedScheme:
        return URLError::Code::unsupportedURL;
    case TransferError::protocolFailure:
        return URLError::Code::badServerResponse;
    default:
        return URLError::Code::unknown;
    }
}

} // namespace

// A 401 with WWW-Authenticate asks for credentials: the client gives none, the status decides.
URLSession::URLSession(int connectionsPerHost) : admission_(connectionsPerHost) {}

URLSession::~URLSession() = default;

NetworkClient& URLSession::client()
{
    if (!client_)
        client_ = makeNetworkClient();
    return *client_;
}

std::unique_ptr<Transfer> URLSession::start(const URLRequest& request)
{
    // The body device goes as a bare pointer: the request keeps it alive here, and the stream must
    // take a share before the request goes.
    return client().start(NetworkRequest{.url = request.url,
                                         .method = request.method,
                                         .headers = request.headers,
                                         .body = request.body,
                                         .bodyDevice = request.bodyDevice.get(),
                                         .followRedirects = request.followRedirects,
                                         .ownVerb = true});
}

void URLSession::abortAll()
{
    // With no client yet there is nothing to abort, and none is made for it.
    if (client_)
        client_->abortAll();
}

QCoro::Task<DataReply> URLSession::data(URLRequest request)
{
    HostAdmission::Entry entry(admission_, request.url, request.timeout, request.owner);
    HostAdmission::Slot slot = co_await entry.taken();
    ByteStream stream(start(request), request.timeout, request.owner, std::move(slot));
    stream.keepWhileRunning(request.bodyDevice, request.uploaded);
    QByteArray body;
    while (auto chunk = co_await stream.next())
        body += *chunk;
    // Reached when the transfer ended without an error: 600 bytes under a Content-Length of 1000
    // still throw networkConnectionLost.
    stream.throwIfShort(body.size());
    co_return DataReply{std::move(body), stream.response()};
}

QCoro::Task<StreamReply> URLSession::bytes(URLRequest request)
{
    HostAdmission::Entry entry(admission_, request.url, request.timeout, request.owner);
    HostAdmission::Slot slot = co_await entry.taken();
    auto stream = std::make_unique<ByteStream>(start(request), request.timeout, request.owner, std::move(slot));
    stream->keepWhileRunning(request.bodyDevice, request.uploaded);
    co_await stream->waitForHead();
    // waitForHead() also returns when the transfer ended without a head, so a failure is thrown
    // before the response is read.
    stream->throwIfFailed();
    HTTPResponse response = stream->response();
    // An error's short body comes with its head, and its caller mostly gives the stream up at once.
    // Aborting a reply whose error the network thread has already sent makes Qt 6.4 report it a
    // second time ("QNetworkReplyImplPrivate::error: Internal problem..."): the reply ends first.
    if (response.statusCode >= 400)
        co_await stream->waitForEnd(errorBodyLimit);
    co_return StreamReply{std::move(stream), std::move(response)};
}

ByteStream::ByteStream(std::unique_ptr<Transfer> transfer, std::chrono::milliseconds idleTimeout,
                       const std::optional<QPointer<QObject>>& owner, HostAdmission::Slot slot)
    : transfer_(std::move(transfer)), slot_(std::move(slot)), idleTimer_(new QTimer(this)), idleTimeout_(idleTimeout)
{
    // No owner means the transfer is tied to no object; an owner that is set but null has already
    // gone, perhaps while the request waited for its slot, so the transfer is aborted at once.
    if (owner) {
        if (!*owner)
            transfer_->abort();
        else
            connect(owner->data(), &QObject::destroyed, this, [this] {
                if (!transfer_->isFinished())
                    transfer_->abort();
            });
    }
    idleTimer_->setSingleShot(true);
    connect(idleTimer_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        transfer_->abort();
    });
    transfer_->setEvents({
        .head =
            [this] {
                headReceived_ = transfer_->statusCode().has_value();
                wake();
            },
        .readyRead = [this] { wake(); },
        .finished =
            [this] {
                // The slot is released first because wake() runs the waiting coroutine directly,
                // and that may destroy this stream.
                slot_.release();
                wake();
            },
        .downloaded = [this](qint64, qint64) { idleTimer_->start(idleTimeout_); },
        .uploaded =
            [this](qint64 sent, qint64 total) {
                idleTimer_->start(idleTimeout_);
                if (uploaded_)
                    uploaded_(sent, total);
            },
    });
    // Time spent waiting for the slot counts against the first interval: of 60 s, a wait of 45 s
    // leaves 15 s, and one of 70 s leaves 0, not a negative interval. Later restarts get the full
    // timeout.
    idleTimer_->start(std::max(idleTimeout - slot_.waited(), std::chrono::milliseconds(0)));
}

ByteStream::~ByteStream()
{
    // Aborted before its place is given back, and while its body is still there to be read.
    transfer_.reset();
}

void ByteStream::keepWhileRunning(std::shared_ptr<QIODevice> body, std::function<void(qint64, qint64)> uploaded)
{
    body_ = std::move(body);
    uploaded_ = std::move(uploaded);
}

void ByteStream::wake()
{
    // Cleared before resuming, since the coroutine may suspend again and store a new handle before
    // resume() returns. There is room for one handle, so one coroutine at a time may wait on a
    // stream.
    if (auto waiting = std::exchange(waiting_, {}))
        waiting.resume();
}

QCoro::Task<void> ByteStream::waitForHead()
{
    // A wake says only that something changed, so the condition is tested again after each one.
    while (!headReceived_ && !transfer_->isFinished())
        co_await change();
}

QCoro::Task<std::optional<QByteArray>> ByteStream::next()
{
    while (true) {
        // Tested before the end, so bytes that arrived before a finish or failure are still handed
        // out first.
        if (transfer_->bytesAvailable() > 0)
            co_return transfer_->readAll();
        if (transfer_->isFinished()) {
            idleTimer_->stop();
            // Without this, a failed transfer would look like a body that ended normally.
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
        if (transfer_->bytesAvailable() > 0) {
            // Asks only for what is still missing: with a limit of 10 and 6 bytes held, at most 4
            // more.
            bytes += transfer_->read(limit - bytes.size());
            continue;
        }
        if (transfer_->isFinished()) {
            // A failure before the limit throws and drops the bytes collected so far; once the
            // limit is reached, the error is not looked at.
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
    response.statusCode = transfer_->statusCode().value_or(0);
    response.url = transfer_->url();
    response.headers = transfer_->headers();
    return response;
}

bool ByteStream::fromCache() const
{
    return transfer_->fromCache();
}

QCoro::Task<void> ByteStream::waitForEnd(qint64 limit)
{
    // Exactly limit bytes keep it waiting: with 16384, it returns at 16385 or at the end.
    while (!transfer_->isFinished() && transfer_->bytesAvailable() <= limit)
        co_await change();
}

bool endedBeforeAnnouncedLength(const HTTPHeaders& headers, qint64 received)
{
    bool valid = false;
    // A missing or unreadable length leaves valid false, and the reply is not judged short.
    const qint64 announced = headerValue(headers, "Content-Length").value_or(QByteArray()).trimmed().toLongLong(&valid);
    const QByteArray encoding = headerValue(headers, "Content-Encoding").value_or(QByteArray()).trimmed().toLower();
    return valid && (encoding.isEmpty() || encoding == "identity") && received < announced;
}

void ByteStream::throwIfShort(qint64 received) const
{
    if (endedBeforeAnnouncedLength(transfer_->headers(), received))
        throw URLError(URLError::Code::networkConnectionLost);
}

void ByteStream::throwIfFailed() const
{
    const TransferError error = transfer_->error();
    const bool hasHead = transfer_->statusCode().has_value();
    // An error status such as 404 with its head is an answer, not a failure; the same error
    // without a head throws.
    if (error != TransferError::none && !(hasHead && error == TransferError::httpStatus))
        throw URLError(codeFor(error, timedOut_));
}

} // namespace keldra
