#pragma once

#include <QByteArray>
#include <QPointer>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace keldra {

// Byte chunks handed from a reader to one consumer, on the reader's thread or another. The feeding
// side never waits; the consumer is told on its own thread that chunks wait, and takes them all at
// once: at once when they are fed on that thread, else from its event loop.
class ServiceChunkStream {
public:
    // With a limit, only that many of the newest waiting chunks are kept; without, none is dropped.
    explicit ServiceChunkStream(std::optional<std::size_t> keepNewest = std::nullopt);

    struct Taken {
        std::vector<QByteArray> chunks;
        bool ended = false;
    };

    // `ready` runs on the context's thread whenever chunks wait or the stream has ended. Set it, or
    // clear it with a null context, on that thread before the context goes away.
    void setReadyHandler(QObject* context, std::function<void()> ready);
    Taken take();

    // Nothing fed after the end reaches the consumer.
    void feed(QByteArray chunk);
    void finish();

private:
    void notifyLocked();

    std::mutex lock_;
    std::optional<std::size_t> keepNewest_;
    std::deque<QByteArray> chunks_;
    bool ended_ = false;
    bool told_ = false;
    bool delivering_ = false;
    QPointer<QObject> context_;
    std::function<void()> ready_;
};

} // namespace keldra
