/*
 * Decides which picture URLs may be fetched, downloads them under a size cap and decodes the
 * bytes. get() starts whatever URL it is given, so isLoadable() has to be asked first. The caller
 * owns the byte buffer: readChunk() fills it while data arrives, then body() or acceptedBody()
 * takes it with the finished reply, and decode() makes the image.
 */
#include "AccountPicture.h"

#include "platform/NetworkAccess.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace keldra {

namespace {

std::atomic<bool> loopbackHTTPAllowed{false};
constexpr int maximumRedirects = 5;
constexpr int allocationLimitMegabytes = 64;

} // namespace

bool AccountPicture::isLoadable(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    // Only the literal address matches; "localhost" is refused even when the switch is on.
    return loopbackHTTPAllowed && scheme == u"http" && url.host() == u"127.0.0.1";
}

void AccountPicture::allowLoopbackHTTPForTesting(bool allow)
{
    loopbackHTTPAllowed = allow;
}

NetworkReply* AccountPicture::get(const QUrl& url, QObject* parent)
{
    // A QPointer turns null when its object is destroyed, so the static never dangles.
    static QPointer<QObject> holder;
    NetworkClient& client = applicationClient(holder);
    return new NetworkReply(client.start(NetworkRequest{.url = url, .maximumRedirects = maximumRedirects}), parent);
}

void AccountPicture::readChunk(NetworkReply& reply, QByteArray& received)
{
    // Without an announced length only the received bytes count against the cap.
    const qint64 announced = reply.announcedLength().value_or(0);
    received += reply.transfer().readAll();
    // Exactly 5242880 bytes still pass; one more aborts.
    if (announced > maximumBytes || received.size() > maximumBytes)
        reply.transfer().abort();
}

QByteArray AccountPicture::body(NetworkReply& reply, QByteArray received)
{
    // A status outside 2xx comes as an error of its own, with the reply complete.
    const TransferError error = reply.transfer().error();
    if (error != TransferError::none && error != TransferError::httpStatus)
        return {};
    // Bytes that arrived since the last readChunk() are collected here, which is why the cap is
    // checked once more.
    received += reply.transfer().readAll();
    return received.size() <= maximumBytes ? received : QByteArray();
}

QByteArray AccountPicture::acceptedBody(NetworkReply& reply, QByteArray received)
{
    // A reply without a status counts as 0 and is refused.
    const int status = reply.transfer().statusCode().value_or(0);
    if (status < 200 || status >= 300)
        return {};
    return body(reply, std::move(received));
}

// Decoding straight to the size that fills the target keeps a large picture from taking its full
// size in memory.
QImage AccountPicture::decode(const QByteArray& bytes, QSize scaledToFill)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMegabytes);
    // A picture whose size the reader cannot tell beforehand is refused, as there is nothing to
    // scale from.
    const QSize original = reader.size();
    if (original.isEmpty())
        return {};
    if (!scaledToFill.isEmpty()) {
        // The larger ratio covers both sides: 400x200 for a 100x100 target gives max(0.25, 0.5) =
        // 0.5, so 200x100. Small pictures are enlarged the same way.
        const qreal scale = std::max(qreal(scaledToFill.width()) / original.width(),
                                     qreal(scaledToFill.height()) / original.height());
        // Rounding up keeps a side from ending a pixel short of the target.
        reader.setScaledSize(QSize(std::max(1, int(std::ceil(original.width() * scale))),
                                   std::max(1, int(std::ceil(original.height() * scale)))));
    }
    return reader.read();
}

} // namespace keldra
