/*
 * Compares a notebook kernel started through the sandbox host with one reached over a directly
 * made bridge, by time until ready and time to execute a tiny statement. Coroutines are driven to
 * their end one at a time by runLoop, so nothing overlaps within a round. Both kinds of round fill
 * a StartFigures, from which the printed medians and ratios come.
 */
#include "SandboxStartBench.h"

#include "BenchStats.h"
#include "BenchTask.h"
#include "sandcell/GuestBridge.h"
#include "sandcell/SandboxHost.h"

#include <sandcell/KernelChannel.h>
#include <sandcell/NotebookVM.h>

#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace keldra::bench {

namespace {

using namespace sandcell;

constexpr int startRounds = 5;
constexpr int executeRounds = 200;
// Returns a dummy 0 because runLoop keeps the result in a std::optional, which cannot hold void.
// The host is taken by value so that the coroutine keeps it alive while suspended.
QCoro::Task<int> sweep(std::shared_ptr<ContainerizationKernelHost> host)
{
    co_await host->sweepAtLaunch();
    co_return 0;
}

QCoro::Task<int> stopSandbox(std::shared_ptr<ContainerizationKernelHost> host, QString notebookId)
{
    co_await host->stop(notebookId, SessionEndReason::restart);
    co_return 0;
}

// The time is read as soon as the await resumes, before runLoop's event loop is told to quit.
QCoro::Task<double> executeMilliseconds(std::shared_ptr<KernelChannel> channel)
{
    QElapsedTimer clock;
    clock.start();
    co_await channel->execute(QStringLiteral("x=1"), false);
    co_return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// With 200 rounds the rank is 0.5 * 199 = 99.5, cut to index 99: the hundredth smallest time.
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

// Through the kernel host, as the program starts it; the notebook's venv is built before the
// first measured round and reused after.
void sandboxRound(sandcell::test::SandboxHost& sandbox, StartFigures* figures, bool measureExecute)
{
    QElapsedTimer clock;
    clock.start();
    const KernelSessionInfo info = runLoop(sandbox.host->session(sandbox.notebookId, KernelSessionSetup::empty()));
    if (figures)
        figures->readyMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    if (figures && measureExecute)
        figures->executeMs.push_back(medianExecute(info.channel));
    // Stopping comes after both readings, so it is in neither figure, and it ends before the next
    // round begins.
    runLoop(stopSandbox(sandbox.host, sandbox.notebookId));
}

void bareRound(StartFigures& figures, bool measureExecute)
{
    QElapsedTimer clock;
    clock.start();
    // Making the bridge is inside the timed span, so the ready figure covers both that and
    // connecting.
    const sandcell::test::GuestBridge bridge;
    const std::shared_ptr<KernelChannel> channel = runLoop(bridge.connect(std::chrono::seconds(3)));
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
    sandcell::test::SandboxHost sandbox;
    sandbox.make();
    runLoop(sweep(sandbox.host));
    sandboxRound(sandbox, nullptr, false);
    StartFigures ours;
    StartFigures bare;
    // The two kinds take turns, so a slow stretch of the machine affects both. Execution is
    // measured in round 0 alone, which gives each executeMs exactly one entry, itself a median;
    // the front() calls below rely on it.
    for (int round = 0; round < startRounds; ++round) {
        sandboxRound(sandbox, &ours, round == 0);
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
