/*
 * Checks that a sandbox start which fails ends with the right error and leaves nothing behind but
 * its log. Each FailedStart names a bridge script to put into the runtime image; the one test body
 * starts a sandbox with it, catches the exception and compares it as text. It then looks at the
 * container folders, the sockets, the running sessions and bridge.log. The table at the end
 * supplies the cases, so a new way to fail needs a new row there.
 */
#include "RealSandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

using namespace sandcell;

namespace {

// Stand-ins for the guest's bridge, each failing a start in its own way.
constexpr const char* oldProtocolBridge = R"PY(#!/usr/bin/env python3
import json, socket, sys
print("stand-in bridge up", file=sys.stderr, flush=True)
listener = socket.socket(fileno=3)
while True:
    connection, _ = listener.accept()
    connection.recv(4096)
    connection.sendall(json.dumps({"type": "hello", "protocol": 2}).encode() + b"\n")
)PY";
// Prints the descriptors it was started with. The expected list is 0 to 3: the three standard
// streams and the listening socket, so a host descriptor leaking into the guest would show up
// here.
constexpr const char* exitingBridge = R"PY(#!/usr/bin/env python3
import os, sys
def is_open(fd):
    try:
        os.fstat(fd)
        return True
    except OSError:
        return False
print("the bridge could not start; open:", [fd for fd in range(64) if is_open(fd)], file=sys.stderr)
sys.exit(1)
)PY";
constexpr const char* floodingBridge = R"PY(#!/usr/bin/env python3
import sys
for _ in range(20):
    sys.stdout.write("x" * (1 << 20))
)PY";
constexpr const char* silentBridge = R"PY(#!/usr/bin/env python3
import time
time.sleep(600)
)PY";

struct FailedStart {
    const char* name;
    const char* bridge;
    double bootTimeout;
    // The error a start ends in, as a text to compare.
    const char* error;
    const char* logged;
    // The runtime's unpacked image is an empty folder.
    bool noImage = false;
};

// system_error must be caught first, since it derives from std::exception. It is reduced to its
// number because its message text can vary between systems.
std::string startError(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::system_error& error) {
        return "errno " + std::to_string(error.code().value());
    } catch (const std::exception& error) {
        return error.what();
    }
}

class NotebookVMStartTest : public ::testing::TestWithParam<FailedStart> {
protected:
    test::SandboxHost sandbox;

    // What a failed start must leave behind: no container folder, no socket, the log.
    void expectUndone() const
    {
        EXPECT_TRUE(sandbox.containerIds().isEmpty());
        // Qt lists sockets only when QDir::System is given; without it a socket left behind would
        // go unnoticed.
        EXPECT_TRUE(QDir(sandbox.sockets.path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
        EXPECT_TRUE(sandbox.host->running().empty());
    }
};

const std::string timedOut = "errno " + std::to_string(ETIMEDOUT);

} // namespace

TEST_P(NotebookVMStartTest, AFailedStartEndsWithItsErrorAndUndoesItsSteps)
{
    SKIP_WITHOUT_SANDBOX();
    const FailedStart& c = GetParam();
    ContainerizationKernelHost::Settings settings;
    settings.bootTimeout = c.bootTimeout;
    sandbox.useBridge(c.bridge);
    sandbox.make(settings);
    if (c.noImage) {
        // Swapped after make() and before the start, so it is the start that meets the empty
        // folder.
        ASSERT_TRUE(QFile::remove(sandbox.runtime.baseRootfs()));
        ASSERT_TRUE(QDir().mkpath(sandbox.runtime.baseRootfs()));
    }
    QElapsedTimer clock;
    clock.start();
    std::exception_ptr failure;
    try {
        test::startSandbox(sandbox);
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(startError(failure), c.error == std::string("timeout") ? timedOut : std::string(c.error));
    // Well inside the boot time-out for the ones that fail at once, the venv's making included.
    EXPECT_LT(clock.elapsed(), 40000);
    expectUndone();
    // The exception alone reports a failed start; the host must not announce a session's end as
    // well.
    EXPECT_TRUE(sandbox.stops.empty());
    QFile log(sandbox.bridgeLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains(c.logged));
    // The flooding bridge writes 20 MiB, but the log holds 16 MiB (16777216 bytes) at most, plus
    // up to 64 bytes for the note that says output was dropped.
    EXPECT_LE(logged.size(), (16 << 20) + 64);
}

INSTANTIATE_TEST_SUITE_P(
    Bridges, NotebookVMStartTest,
    ::testing::Values(
        FailedStart{"oldProtocol", oldProtocolBridge, 60, "The notebook runtime speaks bridge protocol 2; this app needs 1.",
                    "stand-in bridge up"},
        FailedStart{"exits", exitingBridge, 60, "The notebook sandbox ended before Python was ready; see bridge.log.",
                    "the bridge could not start; open: [0, 1, 2, 3]"},
        FailedStart{"floods", floodingBridge, 60, "The notebook sandbox ended before Python was ready; see bridge.log.",
                    "[bridge.log is full; later output was dropped]"},
        FailedStart{"silent", silentBridge, 1.5, "timeout", ""},
        FailedStart{"noImage", exitingBridge, 60, "The notebook runtime's image has no Python.", "", true}),
    [](const ::testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });
