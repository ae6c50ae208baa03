#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>
#include <mutex>

namespace keldra {

class ServiceChannel;

// Writes one connection's frames whole and in the order given, never waiting on the caller's
// thread: what fits in the pipe goes at once, and the rest, with every frame after it, is written
// by a thread of its own while the service reads. The first failure is signalled once and every
// later write is dropped. The object lives on that thread: make it with start() and let the
// handle dispose of it.
class ServiceFrameWriter : public QObject {
    Q_OBJECT

public:
    struct Disposer {
        // Ends the thread once it has done what it holds; a write blocked on a full pipe ends
        // when the service reads or goes.
        void operator()(ServiceFrameWriter* writer) const;
    };
    using Handle = std::unique_ptr<ServiceFrameWriter, Disposer>;

    static Handle start(std::shared_ptr<ServiceChannel> channel);

    void write(QByteArray line);
    // Closes the service's input after the frames written before it; a failure is ignored.
    void closeInput();

signals:
    void failed();

private:
    explicit ServiceFrameWriter(std::shared_ptr<ServiceChannel> channel);

    void writeOnThread(const QByteArray& rest);
    void fail();
    bool isBroken();

    std::shared_ptr<ServiceChannel> channel_;
    std::mutex lock_;
    // Frames handed to the thread and not yet written: while any waits, later ones queue too.
    int queued_ = 0;
    bool broken_ = false;
};

} // namespace keldra
