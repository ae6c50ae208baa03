#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

namespace keldra {

class ServiceChannel;

// Writes one connection's frames on a thread of its own, one whole frame at a time and in the
// order given, so that a service that stops reading blocks this thread and never the caller's.
// The first failure is signalled once and every later write is dropped. The object lives on its
// thread: make it with start() and let the handle dispose of it.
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

    // Both may be called from any thread.
    void write(QByteArray line);
    // Closes the service's input after the frames written before it; a failure is ignored.
    void closeInput();

signals:
    void failed();

private:
    explicit ServiceFrameWriter(std::shared_ptr<ServiceChannel> channel);

    std::shared_ptr<ServiceChannel> channel_;
    bool broken_ = false;
};

} // namespace keldra
