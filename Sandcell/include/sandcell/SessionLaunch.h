#pragma once

#include "sandcell/EnvironmentMounts.h"
#include "sandcell/KernelChannel.h"
#include "sandcell/KernelSessionSetup.h"
#include "sandcell/PreparedRuntime.h"

#include <QCoroTask>
#include <QString>

#include <QtGlobal>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sandcell {

// The seam between the kernel host and the sandbox it starts for one session. The host makes
// everything around the sandbox first (runtime, environment, folders, egress proxy, tunnel relays,
// socket names, container folder) and releases it after the machine's stop.
struct SessionLaunch {
    struct Request {
        QString notebookId;
        KernelSessionSetup setup;
        PreparedRuntime runtime;
        EnvironmentMounts environment;
        // Both exist; the work folder with links resolved.
        QString workFolder;
        QString resultsFolder;
        // The notebook's "bridge.log": the launch empties it and sends the bridge's output there.
        QString bridgeLog;
        // "knb-" + sessionName; its folder exists and the host removes it after the stop.
        QString containerId;
        QString containerFolder;
        QString sessionName;
        // The egress proxy already listens here.
        QString proxySocket;
        // Where the bridge's socket is to appear on the host.
        QString kernelSocket;
        // Each tunnel's local port and the host socket its relay listens on, in setup order.
        std::vector<std::pair<qint64, QString>> tunnelSockets;
        qint64 cpus = 0;
        quint64 memoryBytes = 0;
        // Seconds to keep trying to reach the bridge.
        double bootTimeout = 0;
        // For the kernel channel: the host stops the session when it is lost.
        KernelChannel::OnLost onLost;
        // The environment's quota: what the notebook's folders (environment, work, results and
        // container folder) may take on disk together.
        quint64 diskBytes = 0;
        // Called once, from any thread, when they take more; the host stops the session.
        std::function<void()> onDiskFull;
    };
    struct Machine {
        std::shared_ptr<KernelChannel> channel;
        // What the bridge announced.
        qint64 protocolVersion = 0;
        // Stops the sandbox and waits for it to end; never fails.
        std::function<QCoro::Task<void>()> stop;
    };
    // Starts the sandbox and connects its channel; a failure first stops what it started and
    // throws the failed step's error (ETIMEDOUT when the bridge did not answer in time).
    using Launcher = std::function<QCoro::Task<Machine>(Request request)>;
};

} // namespace sandcell
