#pragma once

#include "Descriptor.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace sandcell {

class FileLogWriter;
class SandboxLimits;

// The sandbox's bubblewrap process: started with only the descriptors it is given (its output,
// the kernel socket, the filter program), its output copied into the log on a thread of its own,
// and reaped on another. bubblewrap's --die-with-parent ties the sandbox to the thread that
// forked it, so start it from a thread that lives as long as the sandbox (the main thread).
class SandboxProcess {
public:
    struct Launch {
        QString program;
        QStringList arguments;
        // Become descriptors 3 and 4 of the process.
        int kernelSocket = -1;
        int seccompProgram = -1;
        // The cgroup the process runs in, or none to use the limits' affinity and rlimit.
        std::optional<QString> group;
    };
    using OnExit = std::function<void()>;

    ~SandboxProcess();
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    // Throws std::system_error when the process cannot be made. onExit is called on the reaper's
    // thread once the process has ended.
    static std::unique_ptr<SandboxProcess> start(const Launch& launch, const SandboxLimits& limits,
                                                 std::shared_ptr<FileLogWriter> log, OnExit onExit);

    bool hasExited() const;
    // Asks it to end, then kills it after the grace; every process in the sandbox ends with it.
    // Never fails.
    QCoro::Task<void> stop(std::chrono::milliseconds grace);

private:
    SandboxProcess(qint64 pid, Descriptor output, std::shared_ptr<FileLogWriter> log, OnExit onExit);
    void signal(int number);
    void reap(OnExit onExit);
    void killAndJoin();

    qint64 pid_;
    mutable std::mutex lock_;
    bool exited_ = false;
    std::thread reader_;
    std::thread reaper_;
};

} // namespace sandcell
