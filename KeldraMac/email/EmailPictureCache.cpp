/*
 * Keeps pictures in a map for lookup and their addresses in a vector for eviction order; both hold
 * the same addresses, so each insertion or eviction changes the two together.
 */
#include "email/EmailPictureCache.h"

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
    const auto found = entries_.find(url);
    if (found == entries_.end()) {
        entries_.emplace(url, Entry{std::move(image), size});
        order_.push_back(url);
    } else {
        found->second = Entry{std::move(image), size};
    }
    // With 200 stored, a new address makes 201 and the front one goes; a replacement leaves the
    // count alone.
    while (order_.size() > std::size_t(limit)) {
        entries_.erase(order_.front());
        order_.erase(order_.begin());
    }
}

} // namespace keldra
