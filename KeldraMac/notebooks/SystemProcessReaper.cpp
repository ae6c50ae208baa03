#include "notebooks/SystemProcessReaper.h"

#include "platform/BootClock.h"

#include <csignal>
#include <unistd.h>

namespace keldra {

namespace {

// The recorded start may lie up to a second before the kernel's, or up to ten after it.
bool reaperStartMatches(std::int64_t recordedMs, double kernelStart)
{
    const double delta = double(recordedMs) / 1000.0 - kernelStart;
    return delta >= -1.0 && delta <= 10.0;
}

bool reaperGroupExists(pid_t group)
{
    return ::kill(-group, 0) == 0;
}

} // namespace

std::optional<ProcessHandle> SystemProcessReaper::verifiedLeader(const OwnedExecution& execution, pid_t ownGroup)
{
    const pid_t pid = execution.pid;
    if (pid < 2)
        return std::nullopt;
    std::optional<ProcessHandle> leader = ProcessHandle::open(pid);
    if (!leader)
        return std::nullopt;
    const std::optional<double> started = leader->startTime();
    if (!started)
        return std::nullopt;
    if (execution.startedAtMs && !reaperStartMatches(*execution.startedAtMs, *started))
        return std::nullopt;
    const pid_t group = ::getpgid(pid);
    if (group < 2 || (execution.processGroup && *execution.processGroup != group) || group != pid
        || pid == ownGroup)
        return std::nullopt;
    // Everything above was read by pid: it described the held process only if that still lives.
    if (!leader->isAlive())
        return std::nullopt;
    return leader;
}

QCoro::Task<void> SystemProcessReaper::reap(std::vector<OwnedExecution> executions)
{
    const pid_t ownGroup = ::getpgrp();
    for (const OwnedExecution& execution : executions) {
        if (const std::optional<ProcessHandle> leader = verifiedLeader(execution, ownGroup))
            co_await endGroup(leader->pid());
    }
}

// The wait is not cut short: the group has its whole grace to exit.
QCoro::Task<void> SystemProcessReaper::endGroup(pid_t group) const
{
    ::killpg(group, SIGTERM);
    const auto deadline = BootClock::now() + terminateGrace;
    while (BootClock::now() < deadline && reaperGroupExists(group))
        co_await BootClock::sleep(pollInterval, {}, pollInterval);
    if (reaperGroupExists(group))
        ::killpg(group, SIGKILL);
}

} // namespace keldra
