#pragma once

#include "sandcell/NotebookFileCache.h"
#include "sandcell/NotebookRunLoop.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <set>
#include <vector>

class QNetworkAccessManager;

namespace sandcell {

// What a notebook's run loop keeps between and during runs: the backend session its executions
// are reported under, whether the kernel renders charts, and the run's staged data files. Used
// only on the main thread; the loop that owns it outlives every call it makes.
class RunLoopState {
public:
    // Asks the guest module whether it can render charts; printed, so a missing module is an answer.
    static inline const QString chartProbeCode =
        QStringLiteral("print('KELDRA_CHARTS', hasattr(__import__('keldra'), '_render_chart'))");
    // What stopRequested holds once the backend has given the run up.
    static inline const QString lostRun = QStringLiteral("lost");

    // The staging folder must be out of the sandbox's reach, on the work folder's file system.
    RunLoopState(NotebookRunLoop::Parameters parameters, QNetworkAccessManager* network, QString stagingFolder);
    // Beside the work folder: the sandbox sees only the folders it is given.
    static QString stagingFolderFor(const QString& workFolder);

    const NotebookRunLoop::Parameters& parameters() const { return parameters_; }
    bool isRunning() const { return current.has_value(); }
    const std::optional<QString>& currentSessionId() const { return sessionId_; }

    // The open backend session, started first when none is open; a failure leaves none open.
    // Once retired, throws ChannelError closed rather than start one.
    QCoro::Task<QString> ensureSession();
    // Out of service for good: no session is started from then on.
    void retire() { retired_ = true; }
    // Not retired, and the kernel's channel, if it has one, is not lost.
    bool canRun() const;
    // Closes the open session, if any; never fails and never retries.
    QCoro::Task<void> endSession(QString reason);

    // What a claim announces: "charts" when the kernel renders them. Never probes a busy channel.
    QCoro::Task<std::vector<QString>> capabilities();
    // Downloads the run's data files into the work folder; the user's message when that failed.
    QCoro::Task<std::optional<QString>> stageFiles();
    // One error report for the run's first entry; sends nothing when no session can be opened.
    QCoro::Task<void> reportFilesUnavailable(RunClaim claim, QString message);
    // Row counts of staged files not reported before in this loop's life.
    std::vector<ExecutionReport::FileCount> newFileCounts();

    // The session's channel; throws ChannelError closed when it has none.
    std::shared_ptr<KernelChannel> channel() const;
    // Sends a cell's report under the session; a stop answer marks the run lost. True when the
    // backend said to stop.
    QCoro::Task<bool> report(RunClaim claim, QString sessionId, ExecutionReport execution);

    // The run's state, read and changed by the steps that perform it.
    std::vector<FileCellSnapshot> runFiles;
    qint64 executionSeq = 0;
    std::optional<RunClaim> current;
    // Why the current run must stop: "interrupted" or "lost"; none to go on.
    std::optional<QString> stopRequested;
    // Whether the current run's own code has been sent to the kernel.
    bool codeSent = false;
    bool nudged = false;
    std::optional<bool> rendersCharts;

private:
    NotebookRunLoop::Parameters parameters_;
    QNetworkAccessManager* network_;
    QString stagingFolder_;
    std::set<QString> countedFiles_;
    std::optional<QString> sessionId_;
    bool retired_ = false;

    NotebookFileCache fileCache() const;
    QCoro::Task<std::optional<bool>> probeCharts();
};

} // namespace sandcell
