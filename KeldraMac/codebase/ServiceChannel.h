#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>

namespace keldra {

class ServiceChunkStream;

// The byte channel to one running codebase service process. Shared by the supervisor and the
// connection; every operation may be called from any thread.
class ServiceChannel {
public:
    virtual ~ServiceChannel() = default;

    // The child's standard output, every chunk kept, and its standard error, the newest 64 kept.
    virtual ServiceChunkStream& output() = 0;
    virtual ServiceChunkStream& diagnostics() = 0;
    // Returns once every byte is in the pipe, waiting while it is full; throws std::system_error
    // when the child's input is closed or gone.
    virtual void write(const QByteArray& bytes) = 0;
    // Writes what fits in the pipe now and gives how many bytes that was; throws as write().
    virtual qsizetype writeWithoutWaiting(const QByteArray& bytes) = 0;
    // Only the first call closes; a failure of that close is thrown.
    virtual void closeInput() = 0;
    // Both do nothing once the child has exited.
    virtual void terminate() = 0;
    virtual void kill() = 0;
    // The termination status, once the child has exited; every waiter gets the same.
    virtual QFuture<int> exitStatus() const = 0;

    QCoro::Task<int> waitUntilExit() const;
};

} // namespace keldra
