/*
 * Drives the work list model against freshly made databases and checks what its snapshot, input
 * and change signal show after each event. Database changes, runtime changes and clock ticks all
 * lead to a rebuilt snapshot, and the database part arrives asynchronously, so the tests wait for
 * a state before they check it. The fixture holds the clock and runtime that the model reads
 * through callbacks, so a test changes a field and then triggers a rebuild. The later tests cover
 * marks of what was seen: how they are stored, how the reporter posts them and which ones it keeps
 * for later.
 */
#include "WorkDatabase.h"
#include "WorkFixtures.h"

#include "storage/ValueObservation.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "work/WorkInput.h"
#include "work/WorkListViewModel.h"

#include <QCoroTimer>
#include <algorithm>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::insertAsset;
using test::runTask;
using test::waitUntil;

// A model on a clock the test moves, over a runtime the test sets.
struct ModelFixture {
    // The callbacks below capture this, so a fixture must stay where it was built. The model is
    // declared last and is therefore destroyed first, while the clock and runtime it reads still
    // exist.
    Timestamp now = Timestamp(std::chrono::sys_days(std::chrono::year(2026) / 6 / 15).time_since_epoch());
    WorkLocalRuntime runtime;
    WorkListViewModel model{nullptr, [this] { return runtime; }, [this] { return now; }};

    // Looks the timer up among the model's children, which gives null if there is none. It relies
    // on the model having a single timer, as the first test checks.
    QTimer* clock() { return model.findChild<QTimer*>(); }
};

// An empty snapshot gives false, so a negative check means something only after the model has
// loaded or shown another row.
bool holds(const WorkListViewModel& model, const char* rowId)
{
    const auto& items = model.snapshot().items;
    return std::any_of(items.begin(), items.end(), [&](const WorkListItem& item) { return item.row.id == QLatin1String(rowId); });
}

TEST(WorkListViewModelTest, StartsLoadingAndFollowsTheDatabase)
{
    const auto database = test::freshWorkDatabase();
    ModelFixture fixture;
    EXPECT_TRUE(fixture.model.isLoading());
    EXPECT_TRUE(fixture.model.snapshot().items.empty());
    fixture.model.start(database);
    // Starting again on the same database must add nothing, and the timer count further down would
    // show a second clock.
    fixture.model.start(database);
    ASSERT_TRUE(waitUntil([&] { return !fixture.model.isLoading(); }));
    EXPECT_TRUE(fixture.model.snapshot().items.empty()) << "an empty first input still ends loading";
    insertAsset(*database, "memo", "memo");
    ASSERT_TRUE(waitUntil([&] { return holds(fixture.model, "memo"); }));
    EXPECT_EQ(fixture.model.findChildren<QTimer*>().size(), 1);
    // A reply is read from the table the messages' triggers keep, which a commit never names.
    test::execute(*database, "INSERT INTO message (id, type, sender, date, conversationId, processingStatus, createdAt, "
                             "updatedAt) VALUES ('m', 'text', 'assistant', 'x', 'memo', 'done', 'x', 'x')");
    // Messages are keyed by conversation id, which here equals the asset id. The check reads the
    // input rather than the items, since the reply need not change the list.
    EXPECT_TRUE(waitUntil([&] { return fixture.model.input().messages.contains(QStringLiteral("memo")); }));
}

TEST(WorkListViewModelTest, AnotherDatabaseReplacesTheFirst)
{
    const auto first = test::freshWorkDatabase(QStringLiteral("-first"));
    const auto second = test::freshWorkDatabase(QStringLiteral("-second"));
    insertAsset(*first, "in-first", "memo");
    insertAsset(*second, "in-second", "memo");
    ModelFixture fixture;
    fixture.model.start(first);
    ASSERT_TRUE(waitUntil([&] { return holds(fixture.model, "in-first"); }));
    fixture.model.start(second);
    // start() returns before the new database has been read, so the list does not flash empty
    // during the switch.
    EXPECT_TRUE(holds(fixture.model, "in-first")) << "the old items stay until the new input";
    ASSERT_TRUE(waitUntil([&] { return holds(fixture.model, "in-second"); }));
    EXPECT_FALSE(holds(fixture.model, "in-first"));
    insertAsset(*first, "late-first", "memo");
    insertAsset(*second, "late-second", "memo");
    // The write to the first database comes before this one, so an observation left on the first
    // has had its chance to deliver by the time this row shows.
    ASSERT_TRUE(waitUntil([&] { return holds(fixture.model, "late-second"); }));
    EXPECT_FALSE(holds(fixture.model, "late-first"));
}

TEST(WorkListViewModelTest, StoppedItFollowsAgainWhenStartedAndReleasedItEndsQuietly)
{
    const auto database = test::freshWorkDatabase();
    ModelFixture fixture;
    fixture.model.start(database);
    ASSERT_TRUE(waitUntil([&] { return !fixture.model.isLoading(); }));
    fixture.model.stop();
    insertAsset(*database, "while-stopped", "memo");
    // Gives a delivery that was already queued the chance to run, since a leftover observation
    // would show itself here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(holds(fixture.model, "while-stopped"));
    // The insert happened while nothing was observed, so the restart has to read the current state
    // and not just wait for the next commit.
    fixture.model.start(database);
    ASSERT_TRUE(waitUntil([&] { return holds(fixture.model, "while-stopped"); }));

    // Held by pointer so that it can be destroyed while its observation is still running.
    auto released = std::make_unique<WorkListViewModel>(database);
    released->start(database);
    ASSERT_TRUE(waitUntil([&] { return !released->isLoading(); }));
    released.reset();
    // This commit would reach the released model if its observation had outlived it. The fixture's
    // model on the same database shows that the commit was delivered.
    insertAsset(*database, "after-release", "memo");
    ASSERT_TRUE(waitUntil([&] { return holds(fixture.model, "after-release"); }));
}

// A read that fails ends the following without a word; the list keeps what it had.
TEST(WorkListViewModelTest, AFailedReadEndsTheFollowingSilently)
{
    const auto database = test::freshWorkDatabase();
    insertAsset(*database, "memo", "memo");
    // Opened before the model starts, so a line logged at any point of the following is captured.
    test::OutputCapture output;
    ModelFixture fixture;
    fixture.model.start(database);
    ASSERT_TRUE(waitUntil([&] { return holds(fixture.model, "memo"); }));
    // The same read on the same pool fails with the model's.
    ValueObservation<WorkInput> same(database->dbQueue(), &fetchWorkInput);
    // Takes the first value while the pool is open, so the next call has to end through the close.
    runTask(same.next());
    database->dbQueue()->close();
    EXPECT_ANY_THROW(runTask(same.next()));
    // Lets the model's own failed read finish before the log and the list are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[WorkList]")), QStringList());
    EXPECT_TRUE(holds(fixture.model, "memo"));
}

TEST(WorkListViewModelTest, TheRuntimeAndTheClockRebuildWithoutTheDatabase)
{
    const auto database = test::freshWorkDatabase();
    // The date is chosen against the clock: at midnight on 15 June the row is 13 days 23:59:30
    // old, and one minute later 14 days and 30 seconds. That minute moves it from inProgress to
    // quiet.
    insertAsset(*database, "nb", "scientific", nullptr, "2026-06-01 00:00:30.000");
    ModelFixture fixture;
    fixture.now = Timestamp(std::chrono::sys_days(std::chrono::year(2026) / 6 / 15).time_since_epoch());
    fixture.model.start(database);
    ASSERT_TRUE(waitUntil([&] { return holds(fixture.model, "nb"); }));
    EXPECT_EQ(fixture.model.snapshot().items[0].placement.section, WorkSection::inProgress);

    // Attached after the first load, so the count starts at zero for the runtime changes.
    QSignalSpy changes(&fixture.model, &WorkListViewModel::snapshotChanged);
    fixture.runtime.errors.insert(QStringLiteral("nb"), QStringLiteral("kernel died"));
    fixture.model.localRuntimeChanged();
    fixture.model.localRuntimeChanged();
    ASSERT_TRUE(waitUntil([&] { return changes.size() > 0; }));
    // One more turn of the event loop, so a second queued rebuild would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 1) << "changes in one turn give one rebuild";
    EXPECT_EQ(fixture.model.snapshot().items[0].status.words, QStringLiteral("Kernel failed: kernel died"));

    // The kernel error is cleared and rebuilt before the clock moves, which leaves time as the
    // only change for the next tick.
    fixture.runtime = {};
    fixture.model.rebuild();
    fixture.now += 60s;
    ASSERT_TRUE(fixture.clock() && fixture.clock()->isActive());
    EXPECT_EQ(fixture.clock()->interval(), 60'000);
    // Fires the timer by hand instead of waiting a minute. The direct call runs the slots of this
    // thread before it returns, so the next line can check at once.
    QMetaObject::invokeMethod(fixture.clock(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(fixture.model.snapshot().items[0].placement.section, WorkSection::quiet);

    // Neither the clock nor the data has moved since the last tick, so the rebuild gives an equal
    // snapshot.
    const int before = int(changes.size());
    QMetaObject::invokeMethod(fixture.clock(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(changes.size(), before) << "an unchanged list notifies nobody";
    fixture.model.stop();
    EXPECT_FALSE(fixture.clock()->isActive());
}

TEST(WorkListViewModelTest, MarkingSeenClearsReadinessAndReports)
{
    const auto database = test::freshWorkDatabase();
    insertAsset(*database, "doc", "memo");
    test::execute(*database, "UPDATE asset SET workSummary = '{\"finishedAt\": \"2026-06-14T12:00:00Z\"}' WHERE id = 'doc'");
    // Has no WHERE, so it moves every mark a fresh database holds, the floor included, to 1 June.
    // The work finished on 14 June then counts as unseen and reads as ready.
    test::execute(*database, "UPDATE work_seen SET seenAt = '2026-06-01 00:00:00.000'");
    ModelFixture fixture;
    QStringList posted;
    fixture.model.seenReporter().setPost([&posted](QString assetId) -> QCoro::Task<void> {
        posted.push_back(assetId);
        co_return;
    });
    fixture.model.start(database);
    ASSERT_TRUE(waitUntil([&] { return holds(fixture.model, "doc"); }));
    EXPECT_EQ(fixture.model.snapshot().items[0].status.words, QStringLiteral("Draft ready"));

    // Marks at the fixture's time, 15 June, which is after the finish on 14 June. With false the
    // mark is stored but not posted.
    runTask(fixture.model.markSeen(QStringLiteral("doc"), false));
    ASSERT_TRUE(waitUntil([&] { return fixture.model.snapshot().items[0].status.status == WorkStatus::none; }));
    EXPECT_TRUE(posted.isEmpty());
    // The second mark carries 14 June, a day before the stored one. It is still posted, but the
    // stored time stays at 15 June.
    fixture.now -= 24h;
    runTask(fixture.model.markSeen(QStringLiteral("doc"), true));
    EXPECT_EQ(posted, QStringList{QStringLiteral("doc")});
    const auto stored = database->dbQueue()->read([](SQLite::Database& db) {
        return db.execAndGet("SELECT seenAt FROM work_seen WHERE assetId = 'doc'").getString();
    });
    EXPECT_EQ(stored, "2026-06-15 00:00:00.000") << "a mark never moves back";
}

TEST(WorkListViewModelTest, AMarkUnderTheFloorsIdLeavesTheFloor)
{
    const auto database = test::freshWorkDatabase();
    test::execute(*database, "UPDATE work_seen SET seenAt = '2026-06-01 00:00:00.000'");
    const Timestamp later = Timestamp(std::chrono::sys_days(std::chrono::year(2026) / 6 / 15).time_since_epoch());
    runTask(recordWorkSeen(database, QString::fromLatin1(workSeenFloorId), later));
    const auto rows = database->dbQueue()->read([](SQLite::Database& db) {
        // Joins all rows into one string, so the check covers both the unchanged floor and the
        // absence of an added row.
        return db.execAndGet("SELECT group_concat(assetId || '=' || seenAt) FROM work_seen").getString();
    });
    EXPECT_EQ(rows, "*floor*=2026-06-01 00:00:00.000");
}

TEST(WorkListViewModelTest, AReporterKeepsWhatItCouldNotPost)
{
    WorkSeenReporter reporter;
    // No post function is set yet, so the id can only be kept.
    runTask(reporter.report(QStringLiteral("a")));
    EXPECT_EQ(reporter.pending(), QSet<QString>{QStringLiteral("a")});
    // The co_return after the throw is never reached but makes the lambda a coroutine. The
    // exception then travels in the task, and awaiting it raises it, instead of the call itself
    // throwing.
    reporter.setPost([](QString) -> QCoro::Task<void> {
        throw std::runtime_error("offline");
        co_return;
    });
    runTask(reporter.report(QStringLiteral("b")));
    EXPECT_EQ(reporter.pending(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    // A failed id must leave the in-flight set, or it would look as if its post were still
    // running.
    EXPECT_TRUE(reporter.inFlight().isEmpty());
    reporter.setPost([](QString) -> QCoro::Task<void> { co_return; });
    // A successful report clears its own id and does not flush the others, so "a" stays pending.
    runTask(reporter.report(QStringLiteral("b")));
    EXPECT_EQ(reporter.pending(), QSet<QString>{QStringLiteral("a")});
}

TEST(WorkListViewModelTest, AFlushPostsThePendingMarksOneAtATimeInAscendingOrder)
{
    WorkSeenReporter reporter;
    QStringList ids;
    // Reported from 11 down to 0, the reverse of the expected order. The padding to two digits
    // makes text order match number order: asset-02 sorts before asset-10.
    for (int i = 11; i >= 0; --i)
        ids << QStringLiteral("asset-%1").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString& id : ids)
        runTask(reporter.report(id));
    QStringList posted;
    int running = 0;
    reporter.setPost([&](QString assetId) -> QCoro::Task<void> {
        EXPECT_EQ(++running, 1) << "posts overlap";
        posted << assetId;
        // The post must suspend here, otherwise it would finish before another could start and an
        // overlap would never show.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        --running;
    });
    runTask(reporter.flushPending());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(posted, ids);
    EXPECT_TRUE(reporter.pending().isEmpty());
}

TEST(WorkListViewModelTest, AssetIsGoneReadsTheRow)
{
    const auto database = test::freshWorkDatabase();
    insertAsset(*database, "live", "memo");
    insertAsset(*database, "deleted", "memo");
    test::execute(*database, "UPDATE asset SET deletedAt = '2026-06-01' WHERE id = 'deleted'");
    // Without a database the answer is false, since a missing row cannot be told from an unread
    // one. With a database, the same unknown id counts as gone.
    EXPECT_FALSE(runTask(WorkListViewModel().assetIsGone(QStringLiteral("never"))));
    WorkListViewModel model(database);
    EXPECT_TRUE(runTask(model.assetIsGone(QStringLiteral("never"))));
    EXPECT_TRUE(runTask(model.assetIsGone(QStringLiteral("deleted"))));
    EXPECT_FALSE(runTask(model.assetIsGone(QStringLiteral("live"))));
}

} // namespace
} // namespace keldra
