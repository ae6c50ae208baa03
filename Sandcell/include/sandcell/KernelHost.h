#pragma once

#include "sandcell/KernelSessionSetup.h"
#include "sandcell/RuntimeProvisioner.h"
#include "sandcell/SessionEndReason.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sandcell {

class KernelChannel;

// A running kernel session: its channel is what a run loop executes cells on.
struct KernelSessionInfo {
    QString notebookId;
    std::shared_ptr<KernelChannel> channel;
    QString imageDigest;
    QString runtimeVersion;
    QString resultsFolder;
    // With links resolved.
    QString workFolder;
    std::chrono::system_clock::time_point startedAt;
    // From the start of the boot to the kernel being ready, on a monotonic clock.
    double readySeconds = 0;

    // Where the machine sees the folders, and its storage quota.
    QString guestResultsPath = QStringLiteral("/keldra/out");
    QString guestWorkPath = QStringLiteral("/work");
    quint64 quotaBytes = quint64{10} << 30;
};

// One sandboxed machine per notebook. Callbacks arrive on the host's own thread.
class KernelHost {
public:
    // The runtime to boot from, or none when none is ready.
    using CurrentRuntime = std::function<QCoro::Task<std::optional<PreparedRuntime>>()>;
    // Called every time the host stops a live machine, whatever the reason.
    using OnStopped = std::function<void(QString notebookId, SessionEndReason reason)>;

    virtual ~KernelHost() = default;

    // Prepares the socket folder and removes what an earlier run left; throws when that fails.
    virtual QCoro::Task<void> sweepAtLaunch() = 0;
    // Marks the live session running work or not, and counts it as just used.
    virtual void setBusy(const QString& notebookId, bool busy) = 0;
    // The notebooks with a live session, in no particular order; starts under way are not.
    virtual std::vector<QString> running() const = 0;
    virtual QCoro::Task<void> stop(const QString& notebookId, SessionEndReason reason) = 0;
    virtual QCoro::Task<void> stopAll(SessionEndReason reason) = 0;
    // The running session, or a new machine booted with the setup; throws with a sentence.
    virtual QCoro::Task<KernelSessionInfo> session(const QString& notebookId, const KernelSessionSetup& setup) = 0;
    // Stops the machine (reason reset) and deletes its environment; the work files stay.
    virtual QCoro::Task<void> resetEnvironment(const QString& notebookId) = 0;
};

} // namespace sandcell
