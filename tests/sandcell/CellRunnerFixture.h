/*
 * Lets a test run single cells through a CellRunner and read back what was reported to a recording
 * API. makeRunner builds the state and the runner on the fixture's folders, and run drives one
 * entry to its end. makeRunner hands on channel as it stands, null until connectKernel has run, so
 * a test that needs a kernel connects it first.
 */
#pragma once

#include "GuestBridge.h"
#include "RecordingRunAPI.h"
#include "support/RunTask.h"

#include <sandcell/CellRunner.h>
#include <sandcell/KernelChannel.h>
#include <sandcell/RunLoopState.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sandcell::test {

inline constexpr auto cellTaskLimit = std::chrono::seconds(90);

inline RunClaim::Entry cellEntry(qint64 order, const char* kind, QString source, std::optional<QString> name = std::nullopt)
{
    // The cell's id comes from its order: order 3 gives c3.
    return {order, QStringLiteral("c%1").arg(order), std::move(name), QString::fromLatin1(kind), 1, {}, std::move(source),
            std::nullopt};
}

inline const RunClaim cellClaim{QStringLiteral("run-1"), QStringLiteral("attempt-1"), QStringLiteral("cells"), {}};

inline JSONValue firstOutput(const ExecutionReport& report)
{
    // A report without outputs gives a default JSONValue, so callers need no check of their own.
    return report.outputs && !report.outputs->empty() ? JSONValue::parse(report.outputs->front()) : JSONValue();
}

// A run loop's state and cell runner over a recording backend; the kernel is real when asked for.
class CellRunnerFixture {
protected:
    // The folder paths are built from root, so it must be declared before them. Members are
    // destroyed in reverse order: the runner goes before the state it refers to, and both before
    // network.
    QTemporaryDir root;
    QString results = root.filePath(QStringLiteral("nb/out"));
    QString work = root.filePath(QStringLiteral("nb/work"));
    QNetworkAccessManager network;
    std::shared_ptr<RecordingRunAPI> api = std::make_shared<RecordingRunAPI>();
    std::vector<DataCellSnapshot> data;
    std::vector<QString> sessionEnds;
    std::shared_ptr<KernelChannel> channel;
    std::unique_ptr<RunLoopState> state;
    std::unique_ptr<CellRunner> runner;

    void makeRunner()
    {
        QDir().mkpath(results);
        QDir().mkpath(work);
        NotebookRunLoop::Parameters parameters = recordedLoopParameters(api, channel, work);
        parameters.kernel.resultsFolder = results;
        // The kernel runs unsandboxed here, so it sees the host's folders where they are.
        parameters.kernel.guestResultsPath = results;
        parameters.kernel.guestWorkPath = work;
        // data is read at each call, so a test may still change it after makeRunner.
        parameters.dataCells = [this]() -> QCoro::Task<std::vector<DataCellSnapshot>> { co_return std::vector(data); };
        parameters.onSessionEnded = [this](QString reason) { sessionEnds.push_back(reason); };
        parameters.chartWidth = [] { return 640; };
        state = std::make_unique<RunLoopState>(std::move(parameters), &network, RunLoopState::stagingFolderFor(work));
        runner = std::make_unique<CellRunner>(*state, &network);
    }

    void connectKernel(GuestBridge& bridge, std::chrono::milliseconds grace = std::chrono::milliseconds(1500))
    {
        channel = keldra::test::runTask(bridge.connect(grace), cellTaskLimit);
    }

    // Needs makeRunner first, since runner is null until then.
    KernelChannel::Status run(RunClaim::Entry entry) { return keldra::test::runTask(runner->runEntry(std::move(entry), cellClaim), cellTaskLimit); }
    // Valid only once something has been reported: back() on an empty list is undefined.
    const ExecutionReport& lastReport() const { return api->reports.back().second; }
};

} // namespace sandcell::test
