#include "AccountPicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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
    return loopbackHTTPAllowed && scheme == u"http" && url.host() == u"127.0.0.1";
}

void AccountPicture::allowLoopbackHTTPForTesting(bool allow)
{
    loopbackHTTPAllowed = allow;
}

QNetworkAccessManager& AccountPicture::manager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QNetworkRequest AccountPicture::request(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    return request;
}

void AccountPicture::readChunk(QNetworkReply& reply, QByteArray& received)
{
    const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
    received += reply.readAll();
    if (announced > maximumBytes || received.size() > maximumBytes)
        reply.abort();
}

QByteArray AccountPicture::acceptedBody(QNetworkReply& reply, QByteArray received)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError || status < 200 || status >= 300)
        return {};
    received += reply.readAll();
    return received.size() <= maximumBytes ? received : QByteArray();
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
    const QSize original = reader.size();
    if (original.isEmpty())
        return {};
    if (!scaledToFill.isEmpty()) {
        const qreal scale = std::max(qreal(scaledToFill.width()) / original.width(),
                                     qreal(scaledToFill.height()) / original.height());
        reader.setScaledSize(QSize(std::max(1, int(std::ceil(original.width() * scale))),
                                   std::max(1, int(std::ceil(original.height() * scale)))));
    }
    return reader.read();
}

} // namespace keldra
