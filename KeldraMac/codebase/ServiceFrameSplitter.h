#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace keldra {

// Cuts the service's output, which arrives in chunks of any size, back into its lines. A line over
// the limit is reported once, at its line feed, and never held beyond the limit meanwhile. A line
// within one chunk is handed out as a view of that chunk, so no line is copied unless it spans
// chunks.
class ServiceFrameSplitter {
public:
    static constexpr qsizetype limit = 524288;

    struct Item {
        enum class Kind { frame, oversize };
        Kind kind = Kind::frame;
        // Valid only during the call that hands the item out.
        QByteArrayView bytes;
    };

    // Hands `take` the items this chunk completes, in stream order, while it returns true; bytes
    // after the chunk's last line feed are kept for the next chunk. Once `take` returns false the
    // rest of the chunk is dropped.
    void append(const QByteArray& chunk, const std::function<bool(const Item&)>& take);

private:
    bool finishFrame(QByteArrayView ending, const std::function<bool(const Item&)>& take);

    QByteArray buffer_;
    bool discarding_ = false;
};

} // namespace keldra
