/*
 * Checks that row actions in the work list keep the local database and the backend in step. The
 * tests script the backend's next reply, run an action to its end and then read three things: the
 * sentence returned for the user, the columns in the database and the requests that were sent. An
 * action that succeeds returns no sentence, and one that is refused returns its reason and leaves
 * the database as the row had been read. Reporting documents as seen and sweeping notebook runs
 * are tested on the same fixture, since they need the backend too.
 */
#include "WorkDatabase.h"
#include "WorkFixtures.h"

#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "api/catalog/DocumentEndpoints.h"
#include "work/WorkActions.h"
#include "work/WorkRunSweep.h"
#include "work/WorkSeenReporter.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::scriptedReply;

// Asset paths are made by adding an id and an action to this, so the closing slash matters.
const std::string assets = "/api/private/mobile/assets/";

class WorkActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two plain memos, the root and the child of the row that rowTarget describes. The title
        // holds an ampersand and tags so that the expected sentences prove it is shown as typed,
        // neither escaped nor stripped.
        test::insertAsset(*database, "a1", "memo");
        test::insertAsset(*database, "a2", "memo");
        test::execute(*database, "UPDATE asset SET title = 'Q&A <b>notes</b>' WHERE id = 'a1'");
    }

    // Reads one asset column as text, so a true flag comes back as "1". A NULL and a missing row
    // both give nullopt. The column name is joined into the SQL because a name can't be bound as a
    // parameter; the id can, and is.
    std::optional<QString> column(const char* name, const char* id)
    {
        std::optional<QString> value;
        database->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement query(db, std::string("SELECT ") + name + " FROM asset WHERE id = ?");
            query.bind(1, id);
            if (query.executeStep() && !query.getColumn(0).isNull())
                value = QString::fromStdString(query.getColumn(0).getString());
        });
        return value;
    }

    // The same reading for a task's status; nullopt again stands for NULL or no such task.
    std::optional<QString> taskStatus(const char* id)
    {
        std::optional<QString> value;
        database->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement query(db, "SELECT status FROM task WHERE id = ?");
            query.bind(1, id);
            if (query.executeStep() && !query.getColumn(0).isNull())
                value = QString::fromStdString(query.getColumn(0).getString());
        });
        return value;
    }

    // A row of the two assets as the list last read them.
    WorkTarget rowTarget(const char* state1 = nullptr, const char* state2 = nullptr) const
    {
        // Filled by hand and not from the database, so the two can differ. That shows which one a
        // refused action goes back to: it is the row as the list read it.
        WorkListItem item;
        item.row.root = test::workAsset(QStringLiteral("a1"));
        item.row.root.title = QStringLiteral("Q&A <b>notes</b>");
        item.row.children = {test::workAsset(QStringLiteral("a2"))};
        if (state1)
            item.row.root.draftState = QString::fromLatin1(state1);
        if (state2)
            item.row.children[0].draftState = QString::fromLatin1(state2);
        // The row goes by its root's id, which is also the id the row-wide calls use in their
        // path.
        item.row.id = item.row.root.id;
        return {item, std::nullopt};
    }

    test::TestBackend backend;
    // Declared before the actions, which are built from it and the backend's client.
    std::shared_ptr<AppDatabase> database = test::freshWorkDatabase();
    WorkActions actions{backend.sharedClient(), database};
};

TEST_F(WorkActionsTest, FavouriteIsWrittenFirstAndPutBackWhenTheBackendRefuses)
{
    // Each scripted reply serves one request, so the refusals below must be queued again for each
    // case.
    backend.server().failNext("PUT", assets + "a1/favorite", scriptedReply(200, R"({"success":true})"));
    EXPECT_EQ(runTask(actions.toggleFavorite(rowTarget())), std::nullopt);
    EXPECT_EQ(column("isFavorite", "a1"), QStringLiteral("1"));

    struct Case {
        const char* name;
        devserver::Fault fault;
    };
    // A status of 200 is not enough: a body with success set to false and a reply cut off midway
    // count as refusals just like a 500.
    const Case refusals[] = {
        {"success false", scriptedReply(200, R"({"success":false})")},
        {"a server error", scriptedReply(500, R"({"error":"down"})")},
        {"a cut reply", test::truncatedReply()},
    };
    for (const Case& refusal : refusals) {
        backend.server().failNext("PUT", assets + "a1/favorite", refusal.fault);
        // Not yet a favourite, as the list read it.
        EXPECT_EQ(runTask(actions.toggleFavorite(rowTarget())),
                  QStringLiteral("Couldn't favorite \u201CQ&A <b>notes</b>\u201D. Check your connection and try again."))
            << refusal.name;
        // The database held 1 from the accepted call, but the target says not yet a favourite. The
        // refused action therefore goes back to 0, the row's value, and not to what the column
        // held before.
        EXPECT_EQ(column("isFavorite", "a1"), QStringLiteral("0")) << refusal.name;
    }
}

TEST_F(WorkActionsTest, ARefusedRowArchivePutsEverythingBackWithTheBackendsOwnWords)
{
    // The child has a state of its own, so putting back is shown to restore each asset's former
    // value and not just to clear the column.
    test::execute(*database, "UPDATE asset SET draftState = 'sent' WHERE id = 'a2'");
    struct Case {
        const char* name;
        devserver::Fault fault;
        QString sentence;
    };
    // With a 409 the backend's words reach the user: its message, or its error when there is no
    // message. The error text of a 500 is not shown; that case gets the general sentence.
    const Case refusals[] = {
        {"a 409 with a message", scriptedReply(409, R"({"message":"Already sent"})"), QStringLiteral("Already sent")},
        {"a 409 with only an error", scriptedReply(409, R"({"error":"Locked"})"), QStringLiteral("Locked")},
        {"a server error", scriptedReply(500, R"({"error":"down"})"),
         QStringLiteral("Couldn't archive \u201CQ&A <b>notes</b>\u201D. Check your connection and try again.")},
        {"a cut reply", test::truncatedReply(),
         QStringLiteral("Couldn't archive \u201CQ&A <b>notes</b>\u201D. Check your connection and try again.")},
    };
    for (const Case& refusal : refusals) {
        backend.server().failNext("POST", assets + "a1/archive", refusal.fault);
        EXPECT_EQ(runTask(actions.archive(rowTarget(nullptr, "sent"))), refusal.sentence) << refusal.name;
        EXPECT_EQ(column("draftState", "a1"), std::nullopt) << refusal.name;
        EXPECT_EQ(column("draftState", "a2"), QStringLiteral("sent")) << refusal.name;
    }
    // One call for the whole row, by its root.
    const auto sent = backend.server().requests("POST", assets + "a1/archive");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().body, R"({"scope":"row"})");
    EXPECT_TRUE(backend.server().requests("POST", assets + "a2/archive").empty());
}

TEST_F(WorkActionsTest, ARowArchiveKeepsWhatTheBackendSaysItArchived)
{
    test::insertTask(*database, "t1");
    test::execute(*database, "UPDATE task SET status = 'TODO' WHERE id = 't1'");
    // The a2 and task fields hold what the database must contain afterwards; the root is expected
    // to be archived in every case.
    struct Case {
        const char* name;
        const char* reply;
        bool withTask;
        std::optional<QString> a2;
        QString task;
    };
    // A list that names something is taken at its word, so ["a1"] puts a2 back to NULL. An empty,
    // missing or mistyped list says nothing, and then both assets stay archived as written. The
    // task is closed when completedTask is true and the row has a task id; one without the other
    // changes nothing.
    const Case cases[] = {
        {"an empty list keeps both archived", R"({"archivedAssetIds":[]})", true, QStringLiteral("archived"),
         QStringLiteral("TODO")},
        {"the root alone puts the child back", R"({"archivedAssetIds":["a1"]})", true, std::nullopt,
         QStringLiteral("TODO")},
        {"a closed task is closed here", R"({"archivedAssetIds":["a1","a2"],"completedTask":true})", true,
         QStringLiteral("archived"), QStringLiteral("DONE")},
        {"a mistyped list reads as empty", R"({"archivedAssetIds":5,"completedTask":"yes"})", false,
         QStringLiteral("archived"), QStringLiteral("TODO")},
        {"no task id, no task written", R"({"completedTask":true})", false, QStringLiteral("archived"),
         QStringLiteral("TODO")},
    };
    for (const Case& test : cases) {
        // The cases share one database, so the states left by the one before are cleared first.
        test::execute(*database, "UPDATE asset SET draftState = NULL");
        test::execute(*database, "UPDATE task SET status = 'TODO'");
        WorkTarget target = rowTarget();
        if (test.withTask)
            target.item.row.taskId = QStringLiteral("t1");
        backend.server().failNext("POST", assets + "a1/archive", scriptedReply(200, test.reply));
        EXPECT_EQ(runTask(actions.archive(target)), std::nullopt) << test.name;
        EXPECT_EQ(column("draftState", "a1"), QStringLiteral("archived")) << test.name;
        EXPECT_EQ(column("draftState", "a2"), test.a2) << test.name;
        EXPECT_EQ(taskStatus("t1"), test.task) << test.name;
    }
}

TEST_F(WorkActionsTest, ARowRestoreFallsBackToOneCallPerAssetWhenItRestoredNothing)
{
    test::insertTask(*database, "t1");
    test::execute(*database, "UPDATE task SET status = 'DONE'");
    test::execute(*database, "UPDATE asset SET draftState = 'archived'");
    // The target matches the database: both assets are archived, so both have something to
    // restore.
    WorkTarget target = rowTarget("archived", "archived");
    target.item.row.taskId = QStringLiteral("t1");
    // The two replies for a1 are used in order: the first answers the call for the whole row, the
    // second the call for a1 alone. An empty list of restored ids is what sets off the calls per
    // asset.
    backend.server().failNext("DELETE", assets + "a1/archive", scriptedReply(200, R"({"restoredAssetIds":[],"reopenedTask":true})"));
    backend.server().failNext("DELETE", assets + "a1/archive", scriptedReply(200, R"({})"));
    backend.server().failNext("DELETE", assets + "a2/archive", scriptedReply(503, R"({"error":"busy"})"));
    // One failed asset is enough for the sentence, though a1 was restored.
    EXPECT_EQ(runTask(actions.unarchive(target)),
              QStringLiteral("Couldn't unarchive \u201CQ&A <b>notes</b>\u201D. Check your connection and try again."));
    const auto restores = backend.server().requests("DELETE", assets + "a1/archive");
    ASSERT_EQ(restores.size(), 2u);
    // The scope tells the two calls apart: the row call carries it, the fallback call doesn't.
    EXPECT_EQ(restores[0].query, "scope=row");
    EXPECT_EQ(restores[1].query, "");
    // Each asset keeps its own outcome: a1 stays restored, while a2, refused with a 503, is
    // archived again.
    EXPECT_EQ(column("draftState", "a1"), std::nullopt);
    EXPECT_EQ(column("draftState", "a2"), QStringLiteral("archived"));
    EXPECT_EQ(taskStatus("t1"), QStringLiteral("IN_PROGRESS"));

    // A partial restore the backend reported is kept quietly; what it left stays archived.
    test::execute(*database, "UPDATE asset SET draftState = 'archived'");
    backend.server().failNext("DELETE", assets + "a1/archive", scriptedReply(200, R"({"restoredAssetIds":["a2"]})"));
    EXPECT_EQ(runTask(actions.unarchive(target)), std::nullopt);
    // No call for a1 alone follows here, because the reply named at least one asset; the fallback
    // is for an empty list.
    EXPECT_EQ(column("draftState", "a1"), QStringLiteral("archived"));
    EXPECT_EQ(column("draftState", "a2"), std::nullopt);

    backend.server().failNext("DELETE", assets + "a1/archive", scriptedReply(409, R"({"error":"Gone"})"));
    EXPECT_EQ(runTask(actions.unarchive(target)), QStringLiteral("Gone"));
    // a2 had just been restored in the database, but the target still says archived, and a refusal
    // goes back to the target.
    EXPECT_EQ(column("draftState", "a2"), QStringLiteral("archived"));
}

TEST_F(WorkActionsTest, MarkDoneAndReopenPutTheirLocalChangeBackWhenRefused)
{
    backend.server().failNext("POST", assets + "a1/mark-done", scriptedReply(500, R"({"error":"down"})"));
    EXPECT_EQ(runTask(actions.markDone(rowTarget())),
              QStringLiteral("Couldn't mark \u201CQ&A <b>notes</b>\u201D done. Check your connection and try again."));
    EXPECT_EQ(column("draftState", "a1"), std::nullopt);
    // The array is valid JSON without any of the fields an object could carry, which is enough for
    // this call. The seen mark further down is stricter and refuses the same reply.
    backend.server().failNext("POST", assets + "a1/mark-done", scriptedReply(200, R"([])"));
    EXPECT_EQ(runTask(actions.markDone(rowTarget())), std::nullopt) << "any JSON reply will do";
    // Marking done uses the same draft state as archiving.
    EXPECT_EQ(column("draftState", "a1"), QStringLiteral("archived"));

    test::insertTask(*database, "t1");
    test::execute(*database, "UPDATE task SET status = 'DONE'");
    const QString sentence = QStringLiteral("Couldn't reopen the Task. Check your connection and try again.");
    WorkTarget target = rowTarget();
    EXPECT_EQ(runTask(actions.reopenTask(target)), std::nullopt) << "no task id, nothing to do";
    EXPECT_EQ(taskStatus("t1"), QStringLiteral("DONE"));
    target.item.row.taskId = QStringLiteral("t1");
    backend.server().failNext("PUT", "/api/private/mobile/tasks/t1", scriptedReply(500, R"({"error":"down"})"));
    EXPECT_EQ(runTask(actions.reopenTask(target)), sentence);
    EXPECT_EQ(taskStatus("t1"), QStringLiteral("TODO")) << "without the task record nothing is put back";
    target.item.row.task = test::workTask(QStringLiteral("t1"), QStringLiteral("DONE"));
    backend.server().failNext("PUT", "/api/private/mobile/tasks/t1", scriptedReply(500, R"({"error":"down"})"));
    EXPECT_EQ(runTask(actions.reopenTask(target)), sentence);
    EXPECT_EQ(taskStatus("t1"), QStringLiteral("DONE"));
    backend.server().failNext("PUT", "/api/private/mobile/tasks/t1", scriptedReply(200, R"({"success":true})"));
    EXPECT_EQ(runTask(actions.reopenTask(target)), std::nullopt);
    EXPECT_EQ(taskStatus("t1"), QStringLiteral("TODO"));
    EXPECT_EQ(backend.server().requests("PUT", "/api/private/mobile/tasks/t1").back().body, R"({"status":"TODO"})");
}

TEST_F(WorkActionsTest, TheTrashMarksTheRowOnlyAfterTheBackendAgreed)
{
    backend.server().failNext("DELETE", assets + "a1", scriptedReply(500, R"({"error":"down"})"));
    EXPECT_EQ(runTask(actions.moveToTrash(rowTarget())),
              QStringLiteral("Couldn't move \u201CQ&A <b>notes</b>\u201D to the Trash. Check your connection and try again."));
    // After a refusal the asset carries no deletion time, so it isn't hidden locally while the
    // backend still has it.
    EXPECT_EQ(column("deletedAt", "a1"), std::nullopt);
    backend.server().failNext("DELETE", assets + "a1", scriptedReply(200, R"({"success":true})"));
    EXPECT_EQ(runTask(actions.moveToTrash(rowTarget())), std::nullopt);
    // The time itself isn't checked, just that the row is now marked as deleted.
    EXPECT_NE(column("deletedAt", "a1"), std::nullopt);
}

TEST_F(WorkActionsTest, ASeenMarkTheBackendRefusedIsSentAgainAtTheNextFlush)
{
    backend.server().seedDemoShapes("demo-user");
    const QString assetId = QStringLiteral("asset-demo-output-kinds");
    WorkSeenReporter reporter;
    // The reporter doesn't know the network; it calls whatever is set here. The task returns
    // nothing, so a failed post can show itself only as an exception. The client is captured as a
    // shared pointer and stays alive as long as the callback does.
    reporter.setPost([api = backend.sharedClient()](QString id) -> QCoro::Task<void> {
        auto posting = DocumentEndpoints(*api).markWorkSeen(id);
        co_await std::move(posting);
    });
    const std::string seenPath = assets + assetId.toStdString() + "/seen";
    // One refusal is queued, so the first post fails and the one sent by the flush gets the
    // backend's normal answer.
    backend.server().failNext("POST", seenPath, scriptedReply(503, R"({"error":"busy"})"));
    runTask(reporter.report(assetId));
    // A refused id is remembered instead of lost, and report() itself finishes without an error.
    EXPECT_EQ(reporter.pending(), QSet<QString>{assetId});
    runTask(reporter.flushPending());
    EXPECT_TRUE(reporter.pending().isEmpty());
    // One refused post and one repeat: the flush sent the id exactly once.
    ASSERT_EQ(backend.server().requests("POST", seenPath).size(), 2u);
}

TEST_F(WorkActionsTest, ASeenMarkTakesTheBackendsDocumentedRepliesAsSuccess)
{
    backend.server().seedDemoShapes("demo-user");
    const QString assetId = QStringLiteral("asset-demo-output-kinds");
    const std::string seenPath = assets + assetId.toStdString() + "/seen";
    struct Case {
        const char* reply; // none: the stand-in's own, which carries only "seenAt"
        bool posted;
    };
    // Any JSON object will do, with or without a time in it. An array is the wrong shape, so the
    // id stays pending although the status was 200.
    const Case cases[] = {{nullptr, true}, {"{}", true}, {R"({"seenAt":"2026-06-15T00:00:00Z"})", true}, {"[]", false}};
    for (const Case& test : cases) {
        // A new reporter for each case, because an id left pending by one would spoil the check of
        // the next.
        WorkSeenReporter reporter;
        reporter.setPost([api = backend.sharedClient()](QString id) -> QCoro::Task<void> {
            auto posting = DocumentEndpoints(*api).markWorkSeen(id);
            co_await std::move(posting);
        });
        // Without a scripted reply the request reaches the test backend's own handler, which needs
        // the demo data seeded above.
        if (test.reply)
            backend.server().failNext("POST", seenPath, scriptedReply(200, test.reply));
        runTask(reporter.report(assetId));
        EXPECT_EQ(reporter.pending().isEmpty(), test.posted) << (test.reply ? test.reply : "the stand-in's reply");
    }
}

TEST(WorkRunSweepTest, TheFirstLookSweepsThenOnlyActiveRunsAMinuteApart)
{
    const Timestamp start = test::workNow();
    struct Case {
        const char* name;
        std::optional<Timestamp> lastSweep;
        Timestamp now;
        bool active;
        bool sweeps;
    };
    // With no earlier sweep the answer is yes even without runs. After that it takes both an
    // active run and a full minute: 10 s is too soon, exactly 60 s is enough, and an hour without
    // runs still gives no.
    const Case cases[] = {
        {"never swept, no runs", std::nullopt, start, false, true},
        {"never swept, runs", std::nullopt, start, true, true},
        {"runs, ten seconds after", start, start + 10s, true, false},
        {"runs, a minute after", start, start + 60s, true, true},
        {"no runs, an hour after", start, start + 1h, false, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(WorkRunSweepThrottle{test.lastSweep}.shouldSweep(test.now, test.active), test.sweeps) << test.name;
}

TEST_F(WorkActionsTest, TheSweepIsAskedOfTheStandInAndAFailureIsDropped)
{
    const std::string sweep = "/api/private/mobile/notebooks/runs/sweep";
    runTask(sweepNotebookRuns(backend.sharedClient()));
    // The second sweep is refused. The call must still end normally, because an exception leaving
    // runTask would fail the test.
    backend.server().failNext("POST", sweep, scriptedReply(500, R"({"error":"down"})"));
    runTask(sweepNotebookRuns(backend.sharedClient()));
    // Both sweeps reached the backend: the failed one was sent once and not repeated.
    ASSERT_EQ(backend.server().requests("POST", sweep).size(), 2u);
    EXPECT_EQ(backend.server().requests("POST", sweep)[0].body, "{}");
}

} // namespace
} // namespace keldra
