#include "email/EmailPictureLoader.h"

#include "platform/NetworkAccess.h"
#include "platform/URLError.h"
#include "platform/URLSession.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace keldra::EmailPictureLoader {

namespace {

constexpr std::chrono::seconds pictureIdleTimeout(20);
constexpr int transfersPerServer = 4;

// A newsletter of a hundred pictures from one server must not open a hundred connections.
HostAdmission& pictureAdmission()
{
    static HostAdmission admission(transfersPerServer);
    return admission;
}

// One client for every picture, separate from the backend's: replies are neither answered with
// cookies nor allowed to leave any, and a cache in memory keeps bodies as HTTP allows.
NetworkClient& pictureClient()
{
    static QPointer<QObject> holder;
    return applicationClient(holder, {.refuseCookies = true, .memoryCacheBytes = responseCacheBytes});
}

// Credentials written into an address are never sent; a server asking for them gets none.
NetworkRequest pictureRequest(QUrl url)
{
    url.setUserInfo(QString());
    return NetworkRequest{.url = url, .headers = {{"Accept", "image/*"}}, .cached = true};
}

bool isPictureType(const QByteArray& contentType)
{
    const QByteArray type = contentType.toLower();
    return type.startsWith("image/") || type.startsWith("application/octet-stream");
}

// Everything that can be judged before the body: the status and type of an HTTP reply, and the
// announced length of any reply, so a body that would pass the limit is never read.
void checkPictureHead(const HTTPResponse& response)
{
    if (response.statusCode != 0) {
        if (response.statusCode < 200 || response.statusCode > 299)
            throw URLError(URLError::Code::badServerResponse);
        if (const auto type = response.value("Content-Type"); type && !isPictureType(*type))
            throw Failure(Failure::Kind::notAnImage);
    }
    bool announced = false;
    const qint64 length = response.value("Content-Length").value_or(QByteArray()).trimmed().toLongLong(&announced);
    if (announced && length > maximumBytes)
        throw Failure(Failure::Kind::tooLarge);
}

} // namespace

QString Failure::userMessage() const
{
    return kind_ == Kind::notAnImage ? QStringLiteral("The reply is not a picture.")
                                     : QStringLiteral("The picture is too large.");
}

bool isLoadable(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"https" && !url.host().isEmpty()) || scheme == u"data";
}

QCoro::Task<QByteArray> load(QUrl url, QPointer<QObject> owner)
{
    if (!isLoadable(url))
        throw URLError(URLError::Code::unsupportedURL);
    const std::optional<QPointer<QObject>> canceller = owner ? std::optional(owner) : std::nullopt;
    HostAdmission::Entry entry(pictureAdmission(), url, pictureIdleTimeout, canceller);
    HostAdmission::Slot slot = co_await entry.taken();
    // Destroying the stream, by returning or throwing, aborts whatever is still arriving.
    ByteStream stream(pictureClient().start(pictureRequest(url)), pictureIdleTimeout, canceller, std::move(slot));
    co_await stream.waitForHead();
    stream.throwIfFailed();
    checkPictureHead(stream.response());
    // Qt hands a cached body over only after the reply has been left unread until its first
    // readyRead; read any earlier and the reply never finishes. The body is in memory already.
    if (stream.fromCache()) {
        auto cached = stream.waitForEnd();
        co_await std::move(cached);
    }
    auto reading = stream.read(maximumBytes + 1);
    QByteArray body = co_await std::move(reading);
    if (body.size() > maximumBytes)
        throw Failure(Failure::Kind::tooLarge);
    stream.throwIfShort(body.size());
    co_return body;
}

} // namespace keldra::EmailPictureLoader
