#pragma once

#include <QImage>
#include <QSizeF>
#include <QUrl>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// Decoded email pictures by address, in memory for the life of the process, so that a picture
// seen before shows at once. Bounded by the number of pictures, whatever their size; the oldest
// stored picture goes first, whether or not it was used since. Main thread only.
class EmailPictureCache {
public:
    static constexpr int limit = 200;

    struct Entry {
        QImage image;
        QSizeF size; // the decoded image's own size in points
    };

    static EmailPictureCache& shared();

    std::optional<Entry> entry(const QUrl& url) const;
    // Replaces an entry already stored under the address without moving it in the eviction order.
    void store(QImage image, QSizeF size, const QUrl& url);

    int count() const { return int(order_.size()); }

private:
    std::map<QUrl, Entry> entries_;
    std::vector<QUrl> order_; // first stored first
};

} // namespace keldra
