#pragma once

#include <QByteArray>

#include <vector>

namespace keldra {

// Cuts the service's output, which arrives in chunks of any size, back into its lines. A line over
// the limit is reported once, at its line feed, and never held beyond the limit meanwhile.
class ServiceFrameSplitter {
public:
    static constexpr qsizetype limit = 524288;

    struct Item {
        enum class Kind { frame, oversize };
        Kind kind = Kind::frame;
        QByteArray bytes;

        static Item frame(QByteArray bytes) { return {Kind::frame, std::move(bytes)}; }
        static Item oversize() { return {Kind::oversize, {}}; }
        bool operator==(const Item&) const = default;
    };

    // The items this chunk completed, in stream order; bytes after its last line feed are kept.
    std::vector<Item> append(const QByteArray& chunk);

private:
    void finishFrame(const char* ending, qsizetype length, std::vector<Item>& items);

    QByteArray buffer_;
    bool discarding_ = false;
};

} // namespace keldra
