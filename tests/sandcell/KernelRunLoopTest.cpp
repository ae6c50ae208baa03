#include "GuestBridge.h"
#include "RecordingRunAPI.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"

#include <sandcell/CancelledError.h>
#include <sandcell/KernelChannel.h>
#include <sandcell/KernelRunLoop.h>

#include <QDir>
#include <stop_token>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sandcell;
using keldra::test::runTask;
using keldra::test::waitUntil;

namespace {

constexpr auto loopTaskLimit = std::chrono::seconds(90);

RunClaim::Entry loopEntry(qint64 order, QString source)
{
    return {order, QStringLiteral("e%1").arg(order), std::nullopt, QStringLiteral("python"), 1, {}, std::move(source), std::nullopt};
}

RunClaim loopClaim(const char* runId, std::vector<RunClaim::Entry> manifest, const char* kind = "cells")
{
    return {QString::fromLatin1(runId), QStringLiteral("attempt"), QString::fromLatin1(kind), std::move(manifest)};
}

// A loop over a recording backend on a clock the test moves; with a real kernel when asked for.
class KernelRunLoopTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    keldra::test::ManualSleep clock;
    std::shared_ptr<test::RecordingRunAPI> api = std::make_shared<test::RecordingRunAPI>();
    std::unique_ptr<test::GuestBridge> bridge;
    std::shared_ptr<KernelChannel> channel;
    std::vector<QString> sessionEnds;
    std::vector<FileCellSnapshot> files;
    int afterRuns = 0;
    std::vector<RunClaim> handedOver;
    std::shared_ptr<KernelRunLoop> loop;
    std::stop_source stop;
    std::optional<QCoro::Task<void>> running;
    bool ended = false;

    ~KernelRunLoopTest() override
    {
        if (running) {
            stop.request_stop();
            clock.advance(KernelRunLoop::pollSlice);
            EXPECT_TRUE(waitUntil([&] { return ended; }));
        }
    }

    void startKernel()
    {
        bridge = std::make_unique<test::GuestBridge>();
        channel = runTask(bridge->connect(), loopTaskLimit);
    }

    void startLoop()
    {
        QDir().mkpath(root.filePath(QStringLiteral("nb/work")));
        NotebookRunLoop::Parameters parameters =
            test::recordedLoopParameters(api, channel, root.filePath(QStringLiteral("nb/work")));
        parameters.kernel.resultsFolder = root.filePath(QStringLiteral("nb/out"));
        parameters.fileCells = [this]() -> QCoro::Task<std::vector<FileCellSnapshot>> { co_return std::vector(files); };
        parameters.onSessionEnded = [this](QString reason) { sessionEnds.push_back(reason); };
        parameters.onRunHandedOver = [this](RunClaim claim) { handedOver.push_back(std::move(claim)); };
        parameters.afterRun = [this](std::shared_ptr<KernelChannel> given) -> QCoro::Task<void> {
            EXPECT_EQ(given, channel);
            ++afterRuns;
            co_return;
        };
        parameters.heartbeatInterval = std::chrono::milliseconds(1000);
        parameters.pollInterval = std::chrono::milliseconds(2000);
        parameters.now = [this] { return std::chrono::nanoseconds(clock.now); };
        parameters.sleep = [this](std::chrono::milliseconds duration, std::stop_token) { return clock.sleeper()(duration); };
        loop = std::static_pointer_cast<KernelRunLoop>(KernelRunLoop::make(std::move(parameters)));
        running.emplace(runUntilStopped());
    }

    QCoro::Task<void> runUntilStopped()
    {
        try {
            co_await loop->run(stop.get_token());
        } catch (const CancelledError&) {
        }
        ended = true;
    }

    void queue(RunClaim claim)
    {
        api->claimAnswers.push_back([claim] { return ClaimAnswer{claim}; });
    }
    bool finished(std::size_t count) { return waitUntil([&] { return api->finishes.size() >= count; }, loopTaskLimit); }
    // The order and status of every report, as "1 running".
    std::vector<QString> reported() const
    {
        std::vector<QString> all;
        for (const auto& [key, report] : api->reports)
            all.push_back(QString::number(report.order) + u' ' + report.status);
        return all;
    }
    static void letItStart() { waitUntil([] { return false; }, std::chrono::milliseconds(500)); }
    // Ends the loop and its kernel, for the next session's.
    void endLoop()
    {
        stop.request_stop();
        clock.advance(KernelRunLoop::pollSlice);
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        running.reset();
        stop = std::stop_source();
        ended = false;
    }
};

} // namespace

TEST_F(KernelRunLoopTest, ClaimsEachPollIntervalAndWithinASliceOfANudge)
{
    startLoop();
    ASSERT_TRUE(waitUntil([&] { return api->claims.size() == 1; }));
    for (int slice = 1; slice < 20; ++slice)
        clock.advance(KernelRunLoop::pollSlice);
    EXPECT_EQ(api->claims.size(), 1u);
    clock.advance(KernelRunLoop::pollSlice);
    ASSERT_TRUE(waitUntil([&] { return api->claims.size() == 2; }));

    loop->nudge();
    clock.advance(KernelRunLoop::pollSlice);
    ASSERT_TRUE(waitUntil([&] { return api->claims.size() == 3; }));

    // A failed claim and a busy one wait like an empty queue; a nudge made while claiming counts.
    api->claimAnswers.push_back([]() -> ClaimAnswer { throw std::runtime_error("offline"); });
    api->claimAnswers.push_back([] { return ClaimAnswer{ClaimAnswer::Busy{}}; });
    for (int slice = 0; slice < 20; ++slice)
        clock.advance(KernelRunLoop::pollSlice);
    ASSERT_TRUE(waitUntil([&] { return api->claims.size() == 4; }));
    loop->nudge();
    for (int slice = 0; slice < 20; ++slice)
        clock.advance(KernelRunLoop::pollSlice);
    ASSERT_TRUE(waitUntil([&] { return api->claims.size() == 5; }));
    EXPECT_EQ(api->claims.back(), std::vector<QString>{});
    EXPECT_TRUE(api->finishes.empty());
}

TEST_F(KernelRunLoopTest, PerformsEachRunsEntriesInOrderAndFinishesIt)
{
    startKernel();
    queue(loopClaim("empty", {}));
    queue(loopClaim("ordered", {loopEntry(3, "print(3)"), loopEntry(1, "print(1)"), loopEntry(2, "print(2)"),
                                loopEntry(1, "print('1b')")}));
    queue(loopClaim("failing", {loopEntry(1, "x = 1"), loopEntry(2, "1/0"), loopEntry(3, "print('never')")}));
    startLoop();
    ASSERT_TRUE(finished(3));
    EXPECT_EQ(api->finishes, (std::vector<std::pair<QString, QString>>{{"empty", "done"}, {"ordered", "done"}, {"failing", "failed"}}));
    EXPECT_EQ(reported(), (std::vector<QString>{"1 running", "1 ok", "1 running", "1 ok", "2 running", "2 ok", "3 running",
                                                "3 ok", "1 running", "1 ok", "2 running", "2 error"}));
    EXPECT_EQ(*api->reports[3].second.outputs, std::vector<QByteArray>{R"({"index":0,"name":"stdout","outputType":"stream","text":"1b\n"})"});
    EXPECT_EQ(api->started.size(), 1u);
    EXPECT_EQ(api->reports.back().second.executionSeq, 6);
    // Runs follow each other without a poll wait; the claim after them finds the queue empty.
    EXPECT_EQ(api->claims.size(), 4u);
    EXPECT_EQ(afterRuns, 3);

    // Data files that cannot be staged fail the run before any entry runs.
    files = {{"cell-f", "file-1", "sales.csv", "csv", "ab12", 10, std::nullopt, std::nullopt}};
    api->downloadAddress = [](QString) { return QUrl(QStringLiteral("http://example.com/f")); };
    queue(loopClaim("unstaged", {loopEntry(2, "print('never')"), loopEntry(1, "print('never')")}));
    loop->nudge();
    clock.advance(KernelRunLoop::pollSlice);
    ASSERT_TRUE(finished(4));
    EXPECT_EQ(api->finishes.back(), (std::pair<QString, QString>{"unstaged", "failed"}));
    EXPECT_EQ(reported().back(), QStringLiteral("1 error"));
    EXPECT_EQ(*JSONValue::parse(api->reports.back().second.outputs->front())[QStringLiteral("ename")], JSONValue("DataFileUnavailable"));
}

TEST_F(KernelRunLoopTest, InterruptingOrLosingARunStopsItAfterTheRunningCell)
{
    startKernel();
    startLoop();
    EXPECT_EQ(runTask(loop->interrupt()), NotebookRunLoop::InterruptResult::nothingRunning);

    const QString sleeping = QStringLiteral("import time\ntime.sleep(60)");
    queue(loopClaim("interrupted", {loopEntry(1, "print('a')"), loopEntry(2, sleeping), loopEntry(3, "print('c')")}));
    loop->nudge();
    clock.advance(KernelRunLoop::pollSlice);
    ASSERT_TRUE(waitUntil([&] { return api->reports.size() == 3; }, loopTaskLimit));
    letItStart();
    EXPECT_EQ(runTask(loop->interrupt(), loopTaskLimit), NotebookRunLoop::InterruptResult::stopped);
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(api->finishes[0], (std::pair<QString, QString>{"interrupted", "interrupted"}));
    EXPECT_EQ(reported().back(), QStringLiteral("2 interrupted"));

    // A heartbeat told to stop interrupts the cell and ends the run without a finish.
    api->answerHeartbeat = [] { return PostAnswer{QStringLiteral("stale_attempt")}; };
    queue(loopClaim("lost", {loopEntry(1, sleeping), loopEntry(2, "print('never')")}));
    loop->nudge();
    clock.advance(KernelRunLoop::pollSlice);
    ASSERT_TRUE(waitUntil([&] { return api->reports.size() == 5; }, loopTaskLimit));
    letItStart();
    const std::size_t claims = api->claims.size();
    clock.advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(waitUntil([&] { return api->claims.size() > claims; }, loopTaskLimit));
    EXPECT_EQ(api->heartbeats, 1);
    EXPECT_EQ(api->finishes.size(), 1u);
    EXPECT_EQ(reported().back(), QStringLiteral("1 interrupted"));
    EXPECT_FALSE(loop->isRunning());
}

TEST_F(KernelRunLoopTest, ShutdownFinishesTheRunOnceAndEndsTheSession)
{
    startKernel();
    queue(loopClaim("first", {loopEntry(1, "import time\ntime.sleep(60)"), loopEntry(2, "print('never')")}));
    startLoop();
    ASSERT_TRUE(waitUntil([&] { return api->reports.size() == 1; }, loopTaskLimit));
    letItStart();
    // The quit's time limit may already have passed: the session is ended all the same.
    std::stop_source quitLimit;
    quitLimit.request_stop();
    runTask(loop->endForShutdown(QStringLiteral("quit"), quitLimit.get_token()));
    runTask(loop->endForShutdown(QStringLiteral("quit"), quitLimit.get_token()));
    EXPECT_EQ(api->finishes, (std::vector<std::pair<QString, QString>>{{"first", "interrupted"}}));
    EXPECT_EQ(api->ended, (std::vector<std::pair<QString, QString>>{{"asset-1/session-1", "quit"}}));

    // The run itself ends after its cell, without a second finish.
    runTask(channel->interrupt(), loopTaskLimit);
    ASSERT_TRUE(waitUntil([&] { return !loop->isRunning(); }, loopTaskLimit));
    EXPECT_EQ(api->finishes.size(), 1u);
    EXPECT_EQ(reported(), (std::vector<QString>{"1 running", "1 interrupted"}));
}

TEST_F(KernelRunLoopTest, ARunOfAllCellsRestartsTheKernelAndItsSessionFirst)
{
    startKernel();
    queue(loopClaim("set", {loopEntry(1, "x = 1")}));
    queue(loopClaim("all", {loopEntry(1, "print('again')"), loopEntry(2, "x")}, "restartRunAll"));
    startLoop();
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(api->finishes[1], (std::pair<QString, QString>{"all", "failed"}));
    EXPECT_EQ(api->ended, (std::vector<std::pair<QString, QString>>{{"asset-1/session-1", "restart"}}));
    EXPECT_EQ(sessionEnds, std::vector<QString>{"restartRunAll"});
    ASSERT_EQ(api->reports.size(), 6u);
    EXPECT_EQ(api->reports[2].first, QStringLiteral("all/attempt/session-2"));
    EXPECT_EQ(api->reports[3].second.executionSeq, 1);
    EXPECT_EQ(*JSONValue::parse(api->reports[5].second.outputs->back())[QStringLiteral("ename")], JSONValue("NameError"));
}

// A cell that ends the kernel ends its run, and the loop claims nothing more: the run queued behind
// it is left for the next session's loop, not run on the lost kernel.
TEST_F(KernelRunLoopTest, ALoopWhoseKernelDiedClaimsNoFurtherRun)
{
    startKernel();
    queue(loopClaim("crash", {loopEntry(1, "import os\nos._exit(1)"), loopEntry(2, "print('never')")}));
    queue(loopClaim("next", {loopEntry(1, "print('later')")}));
    startLoop();
    ASSERT_TRUE(finished(1));
    ASSERT_TRUE(waitUntil([&] { return afterRuns >= 1 && !loop->isRunning(); }, loopTaskLimit));
    for (int wait = 0; wait < 3; ++wait)
        clock.advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(api->finishes, (std::vector<std::pair<QString, QString>>{{"crash", "interrupted"}}));
    EXPECT_EQ(api->claims.size(), 1u);
    EXPECT_EQ(api->claimAnswers.size(), 1u);
    EXPECT_EQ(reported(), (std::vector<QString>{"1 running"}));
    EXPECT_EQ(api->started.size(), 1u);
    EXPECT_TRUE(handedOver.empty());
}

// A claim answered after the kernel was lost: the run is handed over untouched (no report, no
// session, no finish); the next session's loop performs it before it claims, and a loop taken out
// of service claims nothing more.
TEST_F(KernelRunLoopTest, ARunClaimedAsTheKernelIsLostIsHandedOverAndAdoptedByTheNextLoop)
{
    startKernel();
    api->claimAnswers.push_back([this] {
        channel->close();
        return ClaimAnswer{loopClaim("held", {loopEntry(1, "print('here')")})};
    });
    startLoop();
    ASSERT_TRUE(waitUntil([&] { return handedOver.size() == 1; }, loopTaskLimit));
    EXPECT_EQ(handedOver[0].runId, QStringLiteral("held"));
    ASSERT_TRUE(waitUntil([&] { return !loop->isRunning(); }, loopTaskLimit));
    EXPECT_TRUE(api->finishes.empty());
    EXPECT_TRUE(api->reports.empty());
    EXPECT_TRUE(api->started.empty());
    endLoop();

    startKernel();
    startLoop();
    ASSERT_TRUE(waitUntil([&] { return api->claims.size() == 2; }, loopTaskLimit));
    loop->adopt(handedOver[0]);
    clock.advance(KernelRunLoop::pollSlice);
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(api->finishes, (std::vector<std::pair<QString, QString>>{{"held", "done"}}));
    EXPECT_EQ(reported(), (std::vector<QString>{"1 running", "1 ok"}));
    EXPECT_EQ(api->reports[1].first, QStringLiteral("held/attempt/session-1"));
    EXPECT_EQ(handedOver.size(), 1u);

    runTask(loop->endSession(QStringLiteral("crash")));
    const std::size_t claims = api->claims.size();
    queue(loopClaim("after", {loopEntry(1, "print('never')")}));
    loop->nudge();
    for (int wait = 0; wait < 3; ++wait)
        clock.advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(api->claims.size(), claims);
    EXPECT_EQ(api->started.size(), 1u);
    EXPECT_EQ(api->ended, (std::vector<std::pair<QString, QString>>{{"asset-1/session-1", "crash"}}));
}
