#include "email/EmailPictureCache.h"

#include <algorithm>

namespace keldra {

EmailPictureCache& EmailPictureCache::shared()
{
    static EmailPictureCache cache;
    return cache;
}

std::optional<EmailPictureCache::Entry> EmailPictureCache::entry(const QUrl& url) const
{
    const auto found = entries_.find(url);
    if (found == entries_.end())
        return std::nullopt;
    return found->second;
}

void EmailPictureCache::store(QImage image, QSizeF size, const QUrl& url)
{
    const qint64 cost = image.sizeInBytes();
    if (cost > byteLimit) {
        // Keeping it would push out every other picture and then itself.
        evict(url);
        return;
    }
    const auto found = entries_.find(url);
    if (found == entries_.end()) {
        entries_.emplace(url, Entry{std::move(image), size});
        order_.push_back(url);
    } else {
        bytes_ -= found->second.image.sizeInBytes();
        found->second = Entry{std::move(image), size};
    }
    bytes_ += cost;
    while (!order_.empty() && (order_.size() > std::size_t(limit) || bytes_ > byteLimit))
        evict(order_.front());
}

void EmailPictureCache::evict(const QUrl& url)
{
    const auto found = entries_.find(url);
    if (found == entries_.end())
        return;
    bytes_ -= found->second.image.sizeInBytes();
    entries_.erase(found);
    order_.erase(std::find(order_.begin(), order_.end(), url));
}

} // namespace keldra
