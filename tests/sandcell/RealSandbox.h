/*
 * Lets a test run against the real sandbox: skip where it cannot run, otherwise sweep and open a
 * session.
 */
#pragma once

#include "SandboxHost.h"
#include "support/RunTask.h"

#include <chrono>

namespace sandcell::test {

// GTEST_SKIP returns from the enclosing function, so this belongs in the test body itself.
#define SKIP_WITHOUT_SANDBOX()                                                                                           \
    if (const std::optional<QString> problem = sandcell::test::realSandboxProblem())                                     \
    GTEST_SKIP() << problem->toStdString()

// Starts and venv builds included.
inline constexpr auto sandboxTaskLimit = std::chrono::seconds(90);

inline KernelSessionInfo startSandbox(SandboxHost& sandbox, const KernelSessionSetup& setup = KernelSessionSetup::empty())
{
    // The sweep ends before the session starts; each has its own 90 s.
    keldra::test::runTask(sandbox.host->sweepAtLaunch(), sandboxTaskLimit);
    return keldra::test::runTask(sandbox.host->session(sandbox.notebookId, setup), sandboxTaskLimit);
}

} // namespace sandcell::test
