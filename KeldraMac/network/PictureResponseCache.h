#pragma once

#include <QAbstractNetworkCache>
#include <QUrl>

#include <map>
#include <vector>

namespace keldra {

// A response cache in memory only: the replies used longest ago go first once the bodies pass the
// capacity. The network manager itself applies HTTP's freshness rules.
class PictureResponseCache : public QAbstractNetworkCache {
public:
    PictureResponseCache(qint64 capacity, QObject* parent);

    QNetworkCacheMetaData metaData(const QUrl& url) override;
    void updateMetaData(const QNetworkCacheMetaData& meta) override;
    QIODevice* data(const QUrl& url) override;
    bool remove(const QUrl& url) override;
    qint64 cacheSize() const override { return bytes_; }
    QIODevice* prepare(const QNetworkCacheMetaData& meta) override;
    void insert(QIODevice* device) override;
    void clear() override;

private:
    struct Stored {
        QNetworkCacheMetaData meta;
        QByteArray body;
    };

    bool dropStored(const QUrl& url);
    void touch(const QUrl& url);

    qint64 capacity_;
    qint64 bytes_ = 0;
    std::map<QUrl, Stored> stored_;
    std::vector<QUrl> recency_; // least recently used first
    std::map<QIODevice*, QNetworkCacheMetaData> pending_;
};

} // namespace keldra
