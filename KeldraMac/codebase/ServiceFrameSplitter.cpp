#include "codebase/ServiceFrameSplitter.h"

#include <cstring>

namespace keldra {

std::vector<ServiceFrameSplitter::Item> ServiceFrameSplitter::append(const QByteArray& chunk)
{
    std::vector<Item> items;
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
        finishFrame(rest, feed - rest, items);
        left -= feed - rest + 1;
        rest = feed + 1;
    }
    return items;
}

void ServiceFrameSplitter::finishFrame(const char* ending, qsizetype length, std::vector<Item>& items)
{
    if (discarding_ || buffer_.size() + length > limit) {
        discarding_ = false;
        buffer_.clear();
        items.push_back(Item::oversize());
        return;
    }
    QByteArray frame;
    if (buffer_.isEmpty()) {
        frame = QByteArray(ending, length);
    } else {
        frame = std::move(buffer_);
        frame.append(ending, length);
        buffer_ = QByteArray();
    }
    if (frame.endsWith('\r'))
        frame.chop(1);
    if (!frame.isEmpty())
        items.push_back(Item::frame(std::move(frame)));
}

} // namespace keldra
