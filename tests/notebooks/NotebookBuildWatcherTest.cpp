// The build watcher over a real account database that the stand-in's asset rows reach by shape
// sync: which builds it serves, what serving does in the Sandcell service, restarts, sign-out and
// a failed watch.

#include "notebooks/NotebookBuildWatcher.h"

#include "SandcellViewFixture.h"
#include "support/SplitRemoteLog.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "sync/ShapeSyncManager.h"

#include <SQLiteCpp/Database.h>

#include <QTemporaryDir>

#include <atomic>

namespace keldra {
namespace {

using namespace keldra::test;

// Keeps the log entries of category "Notebook" and drops the rest, so a test can compare the
// complete list of messages.
class CapturedLog final : public test::SplitRemoteLog {
public:
    void logged(Level, const QString&, const QString&, const std::optional<QString>&) override {}
    // The watcher's own entries; the syncs log theirs too.
    void fielded(Level, const QString& message, const QString& category, const QMap<QString, QString>& fields) override
    {
        // An error is reduced to a short suffix, so the tests don't depend on the wording of a
        // database error.
        if (category == QLatin1String("Notebook"))
            messages << message + (fields.contains("error") ? " (error)" : "");
    }
    void evented(const QString&, const QString&) override {}

    QStringList messages;
};

// The summary carries more than the build: a "done" count beside it and a time inside it. The
// count has nothing to do with the build state "done".
std::string buildSummary(const char* state)
{
    return std::string(R"({"done":1,"notebookBuild":{"state":")") + state + R"(","at":"2025-01-09T10:00:00Z"}})";
}

// Runs the watcher against the real sync and the Sandcell service. A change made with notebook()
// passes through the sync into the account database, where the watcher picks it up. Its effects
// are read from the watcher, the service, the sync's tasks and the host's recorded calls.
class NotebookBuildWatcherTest : public SandcellViewFixture {
protected:
    // The folders are set before launch and lie in a temporary directory. The log is installed
    // last, so it holds nothing from the launch.
    NotebookBuildWatcherTest()
    {
        service.setWorkFolderLayout(
            NotebookWorkFolder{NotebookFolders{folder.filePath("runtime/")}, folder.filePath("visible/"), nullptr});
        launch();
        RemoteLog::install(log);
    }

    // The watcher ends before the database under it closes. Listings still in flight are waited
    // for, because the temporary folder disappears with this fixture's members. The log is removed
    // at the very end, so it still receives what the steps before it write.
    ~NotebookBuildWatcherTest() override
    {
        watcher.reset();
        signOut();
        waitUntil([&] { return service.listingsInFlight() == 0; });
        RemoteLog::install(nullptr);
    }

    // Each call opens a database under a new name, so signing in twice in one test acts like a
    // change of account. The server's rows stay as they were and sync into the new database.
    std::shared_ptr<AppDatabase> signIn()
    {
        static std::atomic<int> folders{0};
        auto database = std::make_shared<AppDatabase>(QStringLiteral("build-watch-%1").arg(++folders));
        sync->setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}),
                          backend.tokens);
        return database;
    }

    // As the account's deactivation does it.
    void signOut()
    {
        // Taken before the syncs stop, so the pool can still be closed once the sync has let go of
        // the database. It may be null, as in a test that doesn't sign in.
        const std::shared_ptr<AppDatabase> database = sync->database();
        sync->stopAll();
        sync->waitForStoppedSyncs();
        if (database)
            database->dbQueue()->close();
    }

    // Replaces the whole row, title included: a call without a title sets it back to "Sales".
    void notebook(const std::string& id, const std::optional<std::string>& summary, const std::string& title = "Sales")
    {
        backend.server().shapeLog().upsert("demo-user", "Asset",
            {{"id", id}, {"assetType", "scientific"}, {"title", title}, {"isFavorite", "false"},
             {"workSummary", summary}, {"createdAt", "2025-01-08T15:00:00Z"}, {"updatedAt", "2025-01-08T15:00:00Z"},
             {"deletedAt", std::nullopt}});
    }

    // Waits for exactly these builds, titles included. An empty set matches at once if nothing has
    // been served yet, so it says something just after a build was seen.
    bool serves(const NotebookBuildWatcher::Builds& builds)
    {
        return waitUntil([&] { return watcher->serving() == builds; });
    }

    // Promises no running watch, since the account database may not exist yet.
    void startWatching()
    {
        watcher->start({backend.sharedClient(), sync});
        settle();
    }

    // Looks for the notebook's cell shape among the running detail tasks, as a sign that the
    // notebook is being synced.
    bool notebookSyncRuns(const QString& id) const
    {
        return sync->detailTasks().contains(ShapeSyncManager::notebookShapeKey(QStringLiteral("notebook_cell"), id));
    }

    QTemporaryDir folder;
    TestBackend backend;
    std::shared_ptr<ShapeSyncManager> sync = std::make_shared<ShapeSyncManager>();
    // Time moves when a test advances it, so no test waits two real seconds. Declared before the
    // watcher, whose sleep function uses it, and so destroyed after it.
    ManualSleep sleep;
    std::unique_ptr<NotebookBuildWatcher> watcher = std::make_unique<NotebookBuildWatcher>(
        service, [this](std::chrono::milliseconds duration, std::stop_token) { return sleep.sleeper()(duration); });
    std::shared_ptr<CapturedLog> log = std::make_shared<CapturedLog>();
};

TEST_F(NotebookBuildWatcherTest, OnlyBuildsThatWaitOrRunAreFetched)
{
    // The pool outlives the temporary AppDatabase. No sync takes part here; the rows are written
    // by hand to reach forms that are awkward to produce otherwise.
    const std::shared_ptr<DatabasePool> pool = AppDatabase(QStringLiteral("build-fetch")).dbQueue();
    pool->write([](SQLite::Database& db) {
        db.exec(R"(INSERT OR REPLACE INTO asset (id, assetType, title, createdAt, updatedAt, deletedAt, workSummary) VALUES
            ('waits', 'scientific', 'Waits', 'x', 'x', NULL, '{"notebookBuild":{"state":"waiting"}}'),
            ('runs', 'scientific', 'Runs', 'x', 'x', NULL, '{"notebookBuild":{"state":"running"},"done":2}'),
            ('done', 'scientific', 'Done', 'x', 'x', NULL, '{"notebookBuild":{"state":"done"}}'),
            ('stopped', 'scientific', 'Stopped', 'x', 'x', NULL, '{"notebookBuild":{"state":"stopped"}}'),
            ('expired', 'scientific', 'Expired', 'x', 'x', NULL, '{"notebookBuild":{"state":"expired"}}'),
            ('unknown', 'scientific', 'Unknown', 'x', 'x', NULL, '{"notebookBuild":{"state":"paused"}}'),
            ('not-json', 'scientific', 'Not JSON', 'x', 'x', NULL, 'notebookBuild: waiting'),
            ('a-list', 'scientific', 'A list', 'x', 'x', NULL, '["notebookBuild"]'),
            ('only-named', 'scientific', 'Only named', 'x', 'x', NULL, '{"note":"notebookBuild"}'),
            ('deleted', 'scientific', 'Deleted', 'x', 'x', 'x', '{"notebookBuild":{"state":"waiting"}}'),
            ('no-summary', 'scientific', 'None', 'x', 'x', NULL, NULL))");
    });
    // Of the eleven rows two remain. A match on the word "notebookBuild" wouldn't do, since it
    // also appears in the broken JSON, in the list and as a plain value. The deleted notebook is
    // left out although its build is waiting.
    const auto builds = pool->read([](SQLite::Database& db) { return NotebookBuildWatcher::fetchBuilds(db); });
    EXPECT_EQ(builds, (NotebookBuildWatcher::Builds{{"runs", "Runs"}, {"waits", "Waits"}}));
    pool->close();
}

TEST_F(NotebookBuildWatcherTest, ServesABuildUntilItStops)
{
    signIn();
    notebook("nb-1", buildSummary("waiting"));
    notebook("nb-2", buildSummary("done"), "Done");
    startWatching();
    ASSERT_TRUE(serves({{"nb-1", "Sales"}}));
    EXPECT_TRUE(service.building().contains("nb-1"));
    EXPECT_TRUE(service.openNotebooks().contains("nb-1"));
    EXPECT_TRUE(notebookSyncRuns("nb-1"));
    // Compares the whole record, so a second busy call for the same build would fail the test.
    EXPECT_EQ(host->busy, (std::vector<std::pair<QString, bool>>{{"nb-1", true}}));

    // A rename while it runs keeps the title it was first served with.
    notebook("nb-1", buildSummary("running"), "Sales Q3");
    // The watcher shows no sign of a rename, so the test waits until the new title is in the
    // database and then gives the watcher time to react to it.
    ASSERT_TRUE(waitUntil([&] { return sync->database()->dbQueue()->read([](SQLite::Database& db) {
        return db.execAndGet("SELECT title FROM asset WHERE id = 'nb-1'").getString() == "Sales Q3"; }); }));
    settle();
    EXPECT_EQ(watcher->serving(), (NotebookBuildWatcher::Builds{{"nb-1", "Sales"}}));

    notebook("nb-1", buildSummary("stopped"));
    ASSERT_TRUE(serves({}));
    EXPECT_FALSE(service.building().contains("nb-1"));
    EXPECT_FALSE(service.openNotebooks().contains("nb-1"));
    // Nobody has this notebook on screen, so its sync ends with the build; the next test covers
    // the other case.
    EXPECT_FALSE(notebookSyncRuns("nb-1"));
}

TEST_F(NotebookBuildWatcherTest, ANotebookOnScreenKeepsItsSyncWhenItsBuildEnds)
{
    signIn();
    notebook("nb-1", buildSummary("running"));
    // Marked before the watch starts, so the build begins and ends with the notebook on screen.
    service.markOnScreen("nb-1");
    startWatching();
    ASSERT_TRUE(serves({{"nb-1", "Sales"}}));
    notebook("nb-1", buildSummary("done"));
    ASSERT_TRUE(serves({}));
    EXPECT_TRUE(notebookSyncRuns("nb-1"));
    // Its machine is idle again rather than stopped.
    EXPECT_EQ(host->busy.back(), std::make_pair(QString("nb-1"), false));
    EXPECT_TRUE(host->stops.empty());
}

TEST_F(NotebookBuildWatcherTest, StartingAgainEndsEveryBuildThenServesThoseStillUnderWay)
{
    signIn();
    notebook("nb-1", buildSummary("waiting"));
    startWatching();
    ASSERT_TRUE(serves({{"nb-1", "Sales"}}));

    // A second start without a stop in between. The checks right after it run before any event is
    // handled, so they see the builds ended and not yet taken up again.
    watcher->start({backend.sharedClient(), sync});
    // Ended at once: the service forgot the build before the new watch served it again.
    EXPECT_TRUE(watcher->serving().empty());
    EXPECT_FALSE(service.building().contains("nb-1"));
    ASSERT_TRUE(serves({{"nb-1", "Sales"}}));
    EXPECT_TRUE(service.building().contains("nb-1"));
}

TEST_F(NotebookBuildWatcherTest, WaitsForAnAccountDatabaseAndLooksAgainEveryTwoSeconds)
{
    startWatching();
    EXPECT_FALSE(watcher->isWatching());
    // Signing in doesn't wake the watcher by itself; it notices the database when its pause is
    // over.
    signIn();
    notebook("nb-1", buildSummary("waiting"));
    // One millisecond short of the two seconds, so together with the next step this pins the
    // interval exactly.
    sleep.advance(std::chrono::milliseconds(1999));
    EXPECT_FALSE(watcher->isWatching());
    sleep.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(serves({{"nb-1", "Sales"}}));
}

TEST_F(NotebookBuildWatcherTest, SignOutEndsTheWatchBeforeThePoolCloses)
{
    signIn();
    notebook("nb-1", buildSummary("running"));
    startWatching();
    ASSERT_TRUE(serves({{"nb-1", "Sales"}}));

    // Keeps the database alive to close its pool by hand, since signing out is done here step by
    // step.
    const std::shared_ptr<AppDatabase> first = sync->database();
    sync->stopAll();
    // The watch has let go of the database before anything closes it.
    EXPECT_FALSE(watcher->isWatching());
    sync->waitForStoppedSyncs();
    first->dbQueue()->close();
    settle();
    // A watch ended by signing out isn't a failure, so nothing may be logged even after the pool
    // has closed.
    EXPECT_TRUE(log->messages.isEmpty()) << log->messages.join("; ").toStdString();
    // The build is still served until a watch of the next account lacks it.
    EXPECT_EQ(watcher->serving(), (NotebookBuildWatcher::Builds{{"nb-1", "Sales"}}));

    // The next account's rows hold no build under way.
    notebook("nb-1", buildSummary("stopped"));
    signIn();
    // The watcher is in its pause between looks, so the new database is found once this time has
    // passed.
    sleep.advance(NotebookBuildWatcher::lookAgainAfter);
    ASSERT_TRUE(waitUntil([&] { return watcher->isWatching(); }));
    // The first result of the new watch lacks nb-1, and that is what ends the build left over from
    // the account before.
    ASSERT_TRUE(serves({}));
    EXPECT_FALSE(service.building().contains("nb-1"));
}

TEST_F(NotebookBuildWatcherTest, AFailedWatchIsLoggedAndTriedAgain)
{
    signIn();
    notebook("nb-1", buildSummary("waiting"));
    startWatching();
    ASSERT_TRUE(serves({{"nb-1", "Sales"}}));

    // The pool goes under the watch without the sync letting go of it.
    sync->database()->dbQueue()->close();
    ASSERT_TRUE(waitUntil([&] { return !watcher->isWatching(); }));
    EXPECT_EQ(log->messages, QStringList{"Build watch stopped (error)"});

    // Closes a pool that is already closed, then connects a new database for the next look.
    signOut();
    signIn();
    sleep.advance(NotebookBuildWatcher::lookAgainAfter);
    ASSERT_TRUE(waitUntil([&] { return watcher->isWatching(); }));
}

} // namespace
} // namespace keldra
