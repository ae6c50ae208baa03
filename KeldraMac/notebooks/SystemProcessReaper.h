#pragma once

#include "codebase/OwnedProcessReaping.h"
#include "platform/ProcessHandle.h"

#include <chrono>
#include <optional>

namespace keldra {

// Ends leftover process groups of owned executions, each only once the kernel's own records prove
// that its pid still names the very process recorded, leading its own group. Every doubt skips.
class SystemProcessReaper : public OwnedProcessReaping {
public:
    static constexpr std::chrono::milliseconds defaultGrace{3000};
    static constexpr std::chrono::milliseconds pollInterval{50};

    explicit SystemProcessReaper(std::chrono::milliseconds terminateGrace = defaultGrace)
        : terminateGrace(terminateGrace)
    {
    }

    // How long a group may take to exit after SIGTERM before it gets SIGKILL.
    std::chrono::milliseconds terminateGrace;

    // One execution after another, each with its signals and wait.
    QCoro::Task<void> reap(std::vector<OwnedExecution> executions) override;

    // The held group leader when every check passes; ownGroup is the program's own process group,
    // never ended. Sends no signal.
    static std::optional<ProcessHandle> verifiedLeader(const OwnedExecution& execution, pid_t ownGroup);

private:
    // SIGTERM, then SIGKILL when the group outlives the grace.
    QCoro::Task<void> endGroup(pid_t group) const;
};

} // namespace keldra
