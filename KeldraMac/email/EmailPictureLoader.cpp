#include "email/EmailPictureLoader.h"

#include "platform/URLError.h"
#include "platform/URLSession.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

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

// Replies are neither answered with cookies nor allowed to leave any.
class PictureCookieRefusal : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The network manager's response cache, in memory only: the replies used longest ago go first
// once the bodies pass the capacity. The manager itself applies HTTP's freshness rules.
class PictureResponseCache : public QAbstractNetworkCache {
public:
    PictureResponseCache(qint64 capacity, QObject* parent) : QAbstractNetworkCache(parent), capacity_(capacity) {}

    QNetworkCacheMetaData metaData(const QUrl& url) override
    {
        const auto found = stored_.find(url);
        return found == stored_.end() ? QNetworkCacheMetaData() : found->second.meta;
    }

    void updateMetaData(const QNetworkCacheMetaData& meta) override
    {
        const auto found = stored_.find(meta.url());
        if (found != stored_.end())
            found->second.meta = meta;
    }

    QIODevice* data(const QUrl& url) override
    {
        const auto found = stored_.find(url);
        if (found == stored_.end())
            return nullptr;
        touch(url);
        auto* buffer = new QBuffer; // the caller owns it
        buffer->setData(found->second.body);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }

    bool remove(const QUrl& url) override
    {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->second.url() == url) {
                it->first->deleteLater();
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        return dropStored(url);
    }

    qint64 cacheSize() const override { return bytes_; }

    QIODevice* prepare(const QNetworkCacheMetaData& meta) override
    {
        // "Saving to disk" is the manager's word for storable at all (no-store clears it).
        if (!meta.isValid() || !meta.url().isValid() || !meta.saveToDisk())
            return nullptr;
        auto* buffer = new QBuffer(this);
        buffer->open(QIODevice::WriteOnly);
        pending_.emplace(buffer, meta);
        return buffer;
    }

    void insert(QIODevice* device) override
    {
        const auto found = pending_.find(device);
        if (found == pending_.end())
            return;
        const QNetworkCacheMetaData meta = found->second;
        pending_.erase(found);
        QByteArray body = static_cast<QBuffer*>(device)->data();
        device->deleteLater();
        dropStored(meta.url());
        if (body.size() > capacity_)
            return;
        bytes_ += body.size();
        stored_[meta.url()] = Stored{meta, std::move(body)};
        recency_.push_back(meta.url());
        while (bytes_ > capacity_ && !recency_.empty())
            dropStored(recency_.front());
    }

    void clear() override
    {
        for (const auto& [device, meta] : pending_)
            device->deleteLater();
        pending_.clear();
        stored_.clear();
        recency_.clear();
        bytes_ = 0;
    }

private:
    struct Stored {
        QNetworkCacheMetaData meta;
        QByteArray body;
    };

    bool dropStored(const QUrl& url)
    {
        const auto found = stored_.find(url);
        if (found == stored_.end())
            return false;
        bytes_ -= found->second.body.size();
        stored_.erase(found);
        recency_.erase(std::remove(recency_.begin(), recency_.end(), url), recency_.end());
        return true;
    }

    void touch(const QUrl& url)
    {
        recency_.erase(std::remove(recency_.begin(), recency_.end(), url), recency_.end());
        recency_.push_back(url);
    }

    qint64 capacity_;
    qint64 bytes_ = 0;
    std::map<QUrl, Stored> stored_;
    std::vector<QUrl> recency_; // least recently used first
    std::map<QIODevice*, QNetworkCacheMetaData> pending_;
};

// One manager for every picture, separate from the backend's, owned by the application so it
// goes away before Qt does. Main thread only, so creating it needs no lock.
QNetworkAccessManager& pictureManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setAutoDeleteReplies(false);
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        manager->setCookieJar(new PictureCookieRefusal(manager));
        manager->setCache(new PictureResponseCache(responseCacheBytes, manager));
        // Nothing answers authenticationRequired: a server asking for credentials gets none.
    }
    return *manager;
}

QNetworkRequest pictureRequest(QUrl url)
{
    url.setUserInfo(QString()); // credentials written into an address are never sent
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "image/*");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    return request;
}

bool isPictureType(const QByteArray& contentType)
{
    const QByteArray type = contentType.toLower();
    return type.startsWith("image/") || type.startsWith("application/octet-stream");
}

// Everything that can be judged before the body: the status and type of an HTTP reply, and the
// announced length of any reply, so a body that would pass the limit is never read.
void checkPictureHead(const HTTPResponse& response, const QNetworkReply& reply)
{
    if (response.statusCode != 0) {
        if (response.statusCode < 200 || response.statusCode > 299)
            throw URLError(URLError::Code::badServerResponse);
        if (const auto type = response.value("Content-Type"); type && !isPictureType(*type))
            throw Failure(Failure::Kind::notAnImage);
    }
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > maximumBytes)
        throw Failure(Failure::Kind::tooLarge);
}

// Qt hands a cached body over only after the reply has been left unread until its first
// readyRead; read any earlier and the reply never finishes. The body is in memory already.
QCoro::Task<void> untilCachedReplyFinished(QNetworkReply* reply)
{
    if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool() && !reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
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
    QNetworkReply* reply = pictureManager().get(pictureRequest(url));
    // Destroying the stream, by returning or throwing, aborts whatever is still arriving.
    ByteStream stream(reply, pictureIdleTimeout, canceller, std::move(slot));
    co_await stream.waitForHead();
    stream.throwIfFailed();
    checkPictureHead(stream.response(), *reply);
    auto cached = untilCachedReplyFinished(reply);
    co_await std::move(cached);
    auto reading = stream.read(maximumBytes + 1);
    QByteArray body = co_await std::move(reading);
    if (body.size() > maximumBytes)
        throw Failure(Failure::Kind::tooLarge);
    stream.throwIfShort(body.size());
    co_return body;
}

} // namespace keldra::EmailPictureLoader
