/*
 * Feeds a sync monitor hand-made reports and checks the two things it keeps: one entry per started
 * shape and a bounded log of events. No network or real time is involved, because the monitor
 * reads a clock the test moves. The order of reports within a test matters, since each expectation
 * builds on the state left by those before it.
 */
#include "support/TestClock.h"
#include "sync/ElectricSyncMonitor.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

class ElectricSyncMonitorTest : public ::testing::Test {
protected:
    TestClock clock;
    // Declared after the clock because it is built from it.
    ElectricSyncMonitor monitor{clock};
    const QString id = QStringLiteral("thread");
    // Looks the entry up again at each call, so an expectation sees the state after the latest
    // report; an id without an entry makes at() throw.
    const ElectricSyncMonitor::Shape& shape() const { return monitor.shapes().at(id); }
};

TEST_F(ElectricSyncMonitorTest, ReportsForUnknownShapesOnlyRecordEvents)
{
    monitor.shapeUpToDate(id, QStringLiteral("1_0"), std::nullopt, 3);
    monitor.shapeFailed(id, QStringLiteral("boom"), QStringLiteral("1_0"), 5);
    monitor.shapeUnreadable(id, QStringLiteral("bad"));
    monitor.shapeMustRefetch(id);
    monitor.shapeStopped(id);
    EXPECT_TRUE(monitor.shapes().empty());
    // The failure, the unreadable message and the refetch are logged; being up to date and
    // stopping are not.
    ASSERT_EQ(monitor.events().size(), 3u);
    EXPECT_EQ(monitor.events()[0].message, QStringLiteral("boom (offset 1_0, retrying in 5s)"));
    // Outside text is taken as it stands: "%2F" and "%3" stay.
    monitor.shapeFailed(id, QStringLiteral("GET /v1/shape?table=a%2Fb%3 failed"), QStringLiteral("%1_%2"), 7);
    EXPECT_EQ(monitor.events().back().message, QStringLiteral("GET /v1/shape?table=a%2Fb%3 failed (offset %1_%2, retrying in 7s)"));
    EXPECT_EQ(toRaw(monitor.events()[2].kind), QStringLiteral("must refetch"));
}

TEST_F(ElectricSyncMonitorTest, AShapeEntryFollowsItsReports)
{
    monitor.shapeStarted(id, QStringLiteral("thread"), true, QStringLiteral("-1"), QStringLiteral("h1"), false);
    EXPECT_EQ(shape().phase, ElectricSyncMonitor::Phase::catchingUp);

    monitor.shapeUpToDate(id, QStringLiteral("4_inf"), std::nullopt, 0);
    EXPECT_EQ(shape().phase, ElectricSyncMonitor::Phase::live);
    EXPECT_EQ(shape().handle, QStringLiteral("h1"));
    EXPECT_TRUE(shape().upToDateAt);
    // A report with no applied operations marks the shape up to date but does not count as
    // applying something.
    EXPECT_FALSE(shape().lastAppliedAt);

    monitor.shapeUpToDate(id, QStringLiteral("5_inf"), QStringLiteral("h2"), 4);
    monitor.shapeUpToDate(id, QStringLiteral("6_inf"), std::nullopt, 2);
    // The total adds up over reports, 0 + 4 + 2 = 6, while lastAppliedOps holds the latest 2. A
    // report without a handle leaves h2 in place.
    EXPECT_EQ(shape().appliedOps, 6);
    EXPECT_EQ(shape().lastAppliedOps, 2);
    EXPECT_EQ(shape().handle, QStringLiteral("h2"));

    monitor.shapeFailed(id, QStringLiteral("URLError -1001 timed out"), QStringLiteral("6_inf"), 10);
    EXPECT_EQ(shape().phase, ElectricSyncMonitor::Phase::retrying);
    EXPECT_EQ(shape().failures, 1);
    // The entry keeps the formatted message, with offset and retry delay, not the bare error text.
    EXPECT_EQ(shape().lastError, monitor.events().back().message);

    monitor.shapeMustRefetch(id);
    // A refetch goes back to the start offset but keeps the handle until the next start replaces
    // it.
    EXPECT_EQ(shape().offset, QStringLiteral("-1"));
    EXPECT_EQ(shape().handle, QStringLiteral("h2"));

    // Moves time so that the new startedAt can be told from the first one.
    clock.advance(std::chrono::seconds(5));
    // Starting a known id again keeps its table and failure count, but replaces the handle, even
    // with none, and the start time.
    monitor.shapeStarted(id, QStringLiteral("other"), false, QStringLiteral("7_0"), std::nullopt, true);
    EXPECT_EQ(shape().table, QStringLiteral("thread"));
    EXPECT_TRUE(shape().isList);
    EXPECT_EQ(shape().failures, 1);
    EXPECT_EQ(shape().handle, std::nullopt);
    EXPECT_EQ(shape().startedAt, clock.now());
    EXPECT_EQ(shape().phase, ElectricSyncMonitor::Phase::live);
}

TEST_F(ElectricSyncMonitorTest, TheEventLogKeepsTheNewest500)
{
    // Messages run from "0" to "500"; the 501st pushes out "0", so "1" becomes the oldest.
    for (int i = 0; i < 501; ++i)
        monitor.shapeUnreadable(id, QString::number(i));
    ASSERT_EQ(monitor.events().size(), 500u);
    EXPECT_EQ(monitor.events().front().message, QStringLiteral("1"));
    monitor.clearEvents();
    EXPECT_TRUE(monitor.events().empty());
}

TEST_F(ElectricSyncMonitorTest, RawValuesRoundTrip)
{
    EXPECT_EQ(phaseFromRaw(QStringLiteral("catching up")), ElectricSyncMonitor::Phase::catchingUp);
    // The raw text has a space; the enumerator's own spelling is not accepted.
    EXPECT_EQ(phaseFromRaw(QStringLiteral("catchingUp")), std::nullopt);
    EXPECT_EQ(eventKindFromRaw(QStringLiteral("must refetch")), ElectricSyncMonitor::Event::Kind::mustRefetch);
}

} // namespace
} // namespace keldra::test
