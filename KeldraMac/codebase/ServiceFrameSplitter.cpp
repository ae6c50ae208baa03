#include "codebase/ServiceFrameSplitter.h"

#include <cstring>

namespace keldra {

void ServiceFrameSplitter::append(const QByteArray& chunk, const std::function<bool(const Item&)>& take)
{
    const char* rest = chunk.constData();
    qsizetype left = chunk.size();
    while (left > 0) {
        const auto* feed = static_cast<const char*>(std::memchr(rest, '\n', std::size_t(left)));
        if (!feed) {
            if (discarding_)
                break;
            if (buffer_.size() + left <= limit) {
                buffer_.append(rest, left);
            } else {
                buffer_.clear();
                discarding_ = true;
            }
            break;
        }
        if (!finishFrame(QByteArrayView(rest, feed - rest), take))
            return;
        left -= feed - rest + 1;
        rest = feed + 1;
    }
}

bool ServiceFrameSplitter::finishFrame(QByteArrayView ending, const std::function<bool(const Item&)>& take)
{
    if (discarding_ || buffer_.size() + ending.size() > limit) {
        discarding_ = false;
        buffer_.clear();
        return take(Item{Item::Kind::oversize, {}});
    }
    QByteArrayView frame = ending;
    if (!buffer_.isEmpty()) {
        buffer_.append(ending);
        frame = buffer_;
    }
    if (frame.endsWith('\r'))
        frame.chop(1);
    const bool more = frame.isEmpty() || take(Item{Item::Kind::frame, frame});
    buffer_.clear();
    return more;
}

} // namespace keldra
