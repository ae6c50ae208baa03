/*
 * Keeps response bodies in memory for a network manager, which writes a reply into the buffer from
 * prepare() and then hands it to insert(), or gives it up through remove(). Until then the buffer
 * waits in pending_ and counts for nothing. bytes_ is the sum of the stored bodies, and each
 * stored URL stands in recency_ once, so storing and dropping have to update all three together.
 */
#include "network/PictureResponseCache.h"

#include <QBuffer>

#include <algorithm>

namespace keldra {

PictureResponseCache::PictureResponseCache(qint64 capacity, QObject* parent)
    : QAbstractNetworkCache(parent), capacity_(capacity)
{
}

QNetworkCacheMetaData PictureResponseCache::metaData(const QUrl& url)
{
    const auto found = stored_.find(url);
    return found == stored_.end() ? QNetworkCacheMetaData() : found->second.meta;
}

void PictureResponseCache::updateMetaData(const QNetworkCacheMetaData& meta)
{
    const auto found = stored_.find(meta.url());
    if (found != stored_.end())
        found->second.meta = meta;
}

QIODevice* PictureResponseCache::data(const QUrl& url)
{
    const auto found = stored_.find(url);
    if (found == stored_.end())
        return nullptr;
    touch(url);
    auto* buffer = new QBuffer; // the caller owns it
    // The buffer shares or copies the bytes, so the entry may be evicted while a reader still
    // holds the device.
    buffer->setData(found->second.body);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

bool PictureResponseCache::remove(const QUrl& url)
{
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.url() == url) {
            it->first->deleteLater();
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // The result speaks of stored entries only: giving up a pending buffer alone returns false.
    return dropStored(url);
}

QIODevice* PictureResponseCache::prepare(const QNetworkCacheMetaData& meta)
{
    // "Saving to disk" is the manager's word for storable at all (no-store clears it).
    if (!meta.isValid() || !meta.url().isValid() || !meta.saveToDisk())
        return nullptr;
    auto* buffer = new QBuffer(this);
    buffer->open(QIODevice::WriteOnly);
    pending_.emplace(buffer, meta);
    return buffer;
}

void PictureResponseCache::insert(QIODevice* device)
{
    const auto found = pending_.find(device);
    if (found == pending_.end())
        return;
    const QNetworkCacheMetaData meta = found->second;
    pending_.erase(found);
    // The cast holds because pending_ contains only buffers made in prepare().
    QByteArray body = static_cast<QBuffer*>(device)->data();
    device->deleteLater();
    // The old entry goes even when the new body turns out too large to keep, as it has been
    // superseded.
    dropStored(meta.url());
    if (body.size() > capacity_)
        return;
    bytes_ += body.size();
    stored_[meta.url()] = Stored{meta, std::move(body)};
    recency_.push_back(meta.url());
    // With a capacity of 100 and bodies of 60 and 30 stored, adding 40 makes 130; dropping the
    // oldest, 60, leaves 70 and the loop ends.
    while (bytes_ > capacity_ && !recency_.empty())
        dropStored(recency_.front());
}

void PictureResponseCache::clear()
{
    for (const auto& [device, meta] : pending_)
        device->deleteLater();
    pending_.clear();
    stored_.clear();
    recency_.clear();
    bytes_ = 0;
}

bool PictureResponseCache::dropStored(const QUrl& url)
{
    const auto found = stored_.find(url);
    if (found == stored_.end())
        return false;
    bytes_ -= found->second.body.size();
    stored_.erase(found);
    recency_.erase(std::remove(recency_.begin(), recency_.end(), url), recency_.end());
    return true;
}

void PictureResponseCache::touch(const QUrl& url)
{
    recency_.erase(std::remove(recency_.begin(), recency_.end(), url), recency_.end());
    recency_.push_back(url);
}

} // namespace keldra
