#pragma once

#include <QObject>

#include <array>
#include <memory>

class QSocketNotifier;

namespace keldra {

class ServiceChunkStream;

// Reads the service's standard output on the thread that made it, which runs the consumer's event
// loop: a reply reaches its reader without a hop through another thread. Owns the pipe's read end.
class ServiceOutputReader final : public QObject {
public:
    ServiceOutputReader(int pipe, std::shared_ptr<ServiceChunkStream> stream);
    ~ServiceOutputReader() override;

    // On the reader's thread: takes everything the pipe holds now, and its end once the writer closed it.
    void drain();
    // The pipe to wait on while its writer may still write, else -1.
    int openPipe() const { return ended_ ? -1 : pipe_; }
private:
    bool readOnce();
    void end();

    int pipe_;
    std::shared_ptr<ServiceChunkStream> stream_;
    QSocketNotifier* notifier_;
    bool ended_ = false;
    std::array<char, 65536> buffer_;
};

} // namespace keldra
