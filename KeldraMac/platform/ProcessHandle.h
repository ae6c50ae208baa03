#pragma once

#include <sys/types.h>

#include <optional>

namespace keldra {

// A hold on one process through a pidfd: while the hold says the process is alive, its pid names
// that very process and no later one that reused the number.
class ProcessHandle {
public:
    // None when the process does not exist or cannot be held.
    static std::optional<ProcessHandle> open(pid_t pid);

    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    pid_t pid() const { return pid_; }
    // The held process has not exited (a zombie not yet waited for still counts).
    bool isAlive() const;
    // Sends the signal to the held process only; false once it has been reaped or cannot be sent.
    bool signal(int number) const;
    // Readable once the process has exited; waitid(P_PIDFD) reaps through it.
    int descriptor() const { return descriptor_; }
    // When the process started, in seconds since 1970, from procfs; none when it cannot be read.
    // Only meaningful for the held process once isAlive() is checked after it.
    std::optional<double> startTime() const;

    // The start time procfs gives the pid now, whichever process that is.
    static std::optional<double> startTimeOf(pid_t pid);

private:
    ProcessHandle(pid_t pid, int descriptor) : pid_(pid), descriptor_(descriptor) {}

    pid_t pid_;
    int descriptor_;
};

} // namespace keldra
