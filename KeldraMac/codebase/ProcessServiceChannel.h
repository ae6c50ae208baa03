#pragma once

#include "codebase/ServiceChannel.h"
#include "codebase/ServiceChunkStream.h"
#include "platform/ProcessHandle.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace keldra {

class ServiceOutputReader;

// The codebase service as a child process with three pipes. The child gets exactly the given
// environment, default signal handling and an empty signal mask, and no descriptor of ours beyond
// its three pipes. Its output is read on the thread that made the channel, which runs an event
// loop; one thread of the channel's own reads its standard error and reaps it, and its exit is
// reported on the first thread once the output it wrote before exiting is read. Signals go through
// a pidfd, so none can reach a later process that reused the pid.
class ProcessServiceChannel final : public ServiceChannel {
public:
    // Starts the child. Throws ServiceLaunchError when the path names no executable file, and the
    // platform's std::system_error when the start fails; no child is left running either way.
    ProcessServiceChannel(const QString& executable, const QStringList& arguments,
                          const std::map<QString, QString>& environment);
    // Kills a child still running and waits for the reaping thread.
    ~ProcessServiceChannel() override;
    ProcessServiceChannel(const ProcessServiceChannel&) = delete;
    ProcessServiceChannel& operator=(const ProcessServiceChannel&) = delete;

    ServiceChunkStream& output() override { return *output_; }
    ServiceChunkStream& diagnostics() override { return *diagnostics_; }
    void write(const QByteArray& bytes) override;
    qsizetype writeWithoutWaiting(const QByteArray& bytes) override;
    void closeInput() override;
    void terminate() override;
    void kill() override;
    QFuture<int> exitStatus() const override;

    pid_t processIdentifier() const { return process_ ? process_->pid() : 0; }

    struct Watch;

private:
    void signalIfRunning(int number);
    void waitUntilWritable();
    // Under inputLock_: what one write call took, 0 for a full pipe.
    std::size_t writeInput(const char* data, std::size_t size);

    std::shared_ptr<ServiceChunkStream> output_;
    std::shared_ptr<ServiceChunkStream> diagnostics_;
    std::shared_ptr<Watch> watch_;
    ServiceOutputReader* reader_ = nullptr;
    std::optional<ProcessHandle> process_;
    std::mutex inputLock_;
    int input_ = -1;
    bool inputClosed_ = false;
    std::thread watcher_;
};

} // namespace keldra
