#include "SandboxStartBench.h"

#include "BenchStats.h"
#include "BenchTask.h"
#include "sandcell/GuestBridge.h"

#include <sandcell/KernelChannel.h>
#include <sandcell/NotebookVM.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace keldra::bench {

namespace {

using namespace sandcell;

constexpr int startRounds = 5;
constexpr int executeRounds = 200;
constexpr double startTimeout = 60;

NotebookVM::Inputs benchInputs(const QTemporaryDir& root)
{
    NotebookVM::Inputs inputs;
    inputs.notebookId = QStringLiteral("bench");
    inputs.folders = NotebookFolders(root.filePath(QStringLiteral("notebooks")) + QLatin1Char('/'));
    inputs.sockets = SocketFolder(root.path());
    inputs.sockets.prepareAndSweep();
    inputs.runtimeFolder = root.filePath(QStringLiteral("runtime"));
    inputs.runtimeVersion = QStringLiteral("bench");
    inputs.guest = QStringLiteral(SANDCELL_GUEST_DIR);
    inputs.bootTimeout = startTimeout;
    return inputs;
}

QCoro::Task<std::shared_ptr<KernelChannel>> connectBare(QString path)
{
    auto connected = co_await KernelChannel::connect(path, startTimeout, std::chrono::seconds(3), nullptr);
    co_return connected.first;
}

QCoro::Task<int> stopSandbox(std::shared_ptr<NotebookVM> vm)
{
    co_await vm->stop();
    co_return 0;
}

QCoro::Task<double> executeMilliseconds(std::shared_ptr<KernelChannel> channel)
{
    QElapsedTimer clock;
    clock.start();
    co_await channel->execute(QStringLiteral("x=1"), false);
    co_return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double medianExecute(const std::shared_ptr<KernelChannel>& channel)
{
    std::vector<double> rounds;
    for (int round = 0; round < executeRounds; ++round)
        rounds.push_back(runLoop(executeMilliseconds(channel)));
    return percentile(rounds, 0.5);
}

struct StartFigures {
    std::vector<double> readyMs;
    std::vector<double> executeMs;
};

void sandboxRound(StartFigures& figures, bool measureExecute)
{
    QTemporaryDir root;
    QElapsedTimer clock;
    clock.start();
    const std::shared_ptr<NotebookVM> vm = runLoop(NotebookVM::start(benchInputs(root)));
    figures.readyMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    if (measureExecute)
        figures.executeMs.push_back(medianExecute(vm->channel()));
    runLoop(stopSandbox(vm));
}

void bareRound(StartFigures& figures, bool measureExecute)
{
    QElapsedTimer clock;
    clock.start();
    const sandcell::test::GuestBridge bridge;
    const std::shared_ptr<KernelChannel> channel = runLoop(connectBare(bridge.socketPath()));
    figures.readyMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    if (measureExecute)
        figures.executeMs.push_back(medianExecute(channel));
    channel->close();
}

} // namespace

void benchSandboxStart()
{
    if (const std::optional<QString> problem = NotebookVM::sandboxProblem()) {
        std::printf("note: %s; ready_ratio and execute_ratio not measured\n", qPrintable(*problem));
        return;
    }
    StartFigures ours;
    StartFigures bare;
    for (int round = 0; round < startRounds; ++round) {
        sandboxRound(ours, round == 0);
        bareRound(bare, round == 0);
    }
    const double oursReady = percentile(ours.readyMs, 0.5);
    const double bareReady = percentile(bare.readyMs, 0.5);
    std::printf("sandbox_ready_ms: %.1f\n", oursReady);
    std::printf("bare_kernel_ready_ms: %.1f\n", bareReady);
    std::printf("ready_ratio: %.2f\n", oursReady / bareReady);
    std::printf("sandbox_execute_ms: %.2f\n", ours.executeMs.front());
    std::printf("bare_execute_ms: %.2f\n", bare.executeMs.front());
    std::printf("execute_ratio: %.2f\n", ours.executeMs.front() / bare.executeMs.front());
}

} // namespace keldra::bench
