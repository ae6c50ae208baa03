/*
 * Checks the manager that keeps a signed-in user's tables in step with the server, running it
 * against the fixture's shape server with demo data. A test binds the manager to the database,
 * waits until the monitor reports the list shapes live, changes rows on the server and compares
 * the local tables. The monitor's phases, operation counts and events show what the syncs did on
 * the way. Stopping has two steps, stopAll and then waitForStoppedSyncs, and the database may be
 * closed only after the second.
 */
#include "ShapeSyncFixture.h"

#include "sync/ElectricAssetRunObserver.h"
#include "sync/ShapeSyncManager.h"
#include "sync/ShapeSyncTask.h"

#include <httplib.h>

namespace keldra::test {
namespace {

// Holds an unbound manager and a server already filled with demo rows, so that a test can first
// look at the manager's behaviour before sign-in and then call bind().
class ShapeSyncManagerTest : public ShapeSyncFixture {
protected:
    ShapeSyncManagerTest() { server->seedDemoShapes(user); }

    // This runs before the base destructor closes the database, so no sync is left using the queue
    // by then. It acts on whichever manager the test left in place.
    ~ShapeSyncManagerTest() override
    {
        manager->stopAll();
        manager->waitForStoppedSyncs();
    }

    bool allLive(std::size_t count)
    {
        // The minimum count is needed because all_of is true for an empty map, which would report
        // success before the first shape had started.
        return monitor.shapes().size() >= count
            && std::all_of(monitor.shapes().begin(), monitor.shapes().end(),
                           [](const auto& entry) { return entry.second.phase == ElectricSyncMonitor::Phase::live; });
    }

    // Also used to sign in a second time after stopAll. It returns void because the ASSERT macros
    // leave their function with a bare return.
    void bind()
    {
        manager->setDatabase(database, builder, tokens);
        ASSERT_TRUE(waitUntil([&] { return allLive(8); }, std::chrono::seconds(30)));
    }

    // The callback writes to a vector of the base class, which is destroyed after this member, so
    // a late pause still finds it.
    std::unique_ptr<ShapeSyncManager> manager = std::make_unique<ShapeSyncManager>(ShapeSyncManager::Options{
        &clock, [this](std::chrono::milliseconds duration, std::stop_token) -> QCoro::Task<void> {
            pauses.push_back(duration);
            co_return;
        },
        &monitor});
};

// With pages of two, the 304 threads alone take at least 152 pages, so the row counts also prove
// that paging neither loses rows nor stops early.
TEST_F(ShapeSyncManagerTest, BindingSyncsTheEightListShapesAndSignOutWaitsForThem)
{
    bind();
    EXPECT_EQ(manager->syncTasks().size(), 8u);
    EXPECT_EQ(localColumn(QStringLiteral("thread"), QStringLiteral("subject")).size(), 304u);
    EXPECT_EQ(localColumn(QStringLiteral("transcript"), QStringLiteral("name")).size(), 200u);
    EXPECT_EQ(localColumn(QStringLiteral("task"), QStringLiteral("name")).size(), 200u);
    EXPECT_EQ(localColumn(QStringLiteral("conversation"), QStringLiteral("name")).size(), 150u);
    // 150 assets, the notebook whose build stopped, the three packet documents, the three demo
    // tasks' plans and the shipped work item.
    EXPECT_EQ(localColumn(QStringLiteral("asset"), QStringLiteral("title")).size(), 158u);
    EXPECT_NE(shapeRequests()[0].query.find("app_schema_version=8"), std::string::npos);

    // These copies keep the tasks alive after the manager lets go of them, so that they can still
    // be asked whether they finished.
    std::vector<std::shared_ptr<ShapeSyncTask>> tasks;
    for (const auto& [table, task] : manager->syncTasks())
        tasks.push_back(task);
    // stopAll unbinds at once, but the tasks may still be winding down, so they are checked only
    // after the wait.
    manager->stopAll();
    EXPECT_EQ(manager->database(), nullptr);
    manager->waitForStoppedSyncs();
    for (const auto& task : tasks)
        EXPECT_TRUE(task->isFinished());
    // The fixture's destructor closes the queue again, so closing it twice has to work too.
    EXPECT_NO_THROW(database->dbQueue()->close());
}

TEST_F(ShapeSyncManagerTest, ResumingAfterARestartBringsExactlyTheRowsChangedMeanwhile)
{
    // Maps the local table name, which is also the monitor's key for a list shape, to the shape
    // name on the server. The pairs are spelled out because a rule could not derive them:
    // stored_calendar_event belongs to CalendarEvent.
    const std::map<QString, std::string> tables{
        {QStringLiteral("thread"), "Thread"},         {QStringLiteral("transcript"), "Transcript"},
        {QStringLiteral("task"), "Task"},             {QStringLiteral("conversation"), "Conversation"},
        {QStringLiteral("message"), "Message"},       {QStringLiteral("asset"), "Asset"},
        {QStringLiteral("workspace"), "Workspace"},   {QStringLiteral("stored_calendar_event"), "CalendarEvent"}};
    // Takes a copy of the counts. The monitor belongs to the fixture and not to the manager, so
    // its counts run on across a stop and a new bind and can be compared.
    const auto appliedOps = [&] {
        std::map<QString, std::int64_t> applied;
        for (const auto& [table, shape] : tables)
            applied[table] = monitor.shapes().at(table).appliedOps;
        return applied;
    };
    bind();
    const auto before = appliedOps();
    manager->stopAll();
    manager->waitForStoppedSyncs();
    // Drops the requests of the first sign-in, which did start from the beginning, so that the
    // offset check below sees only those of the resumed syncs.
    server->clearRequests();

    // While signed out: a change through the thread routes, and an insert, a delete and an update.
    httplib::Client client("127.0.0.1", server->port());
    const auto favourite = client.Put("/api/private/mobile/threads/thr-seed-0005/favorite",
                                      httplib::Headers{{"Authorization", std::string("Bearer ") + token}},
                                      R"({"isFavorite": true})", "application/json");
    ASSERT_TRUE(favourite);
    ASSERT_EQ(favourite->status, 200);
    log().upsert(user, "Transcript", {{"id", "mem-new"}, {"name", "Added while away"}, {"fileExists", "false"},
                                      {"isDeleted", "false"}, {"isFavorite", "false"}, {"createdAt", "2025-02-01T00:00:00.000Z"},
                                      {"updatedAt", "2025-02-01T00:00:00.000Z"}});
    log().remove(user, "Task", "task-seed-0003");
    // Only the id and the changed column are given; the rest of the row stays as it was.
    log().upsert(user, "Asset", {{"id", "asset-seed-0002"}, {"title", "Renamed brief"}});

    bind();
    // Four tables had one change each, so each of their counts goes up by exactly one and the
    // other four stay put. Had the threads been fetched afresh, their count would have grown by
    // hundreds instead.
    std::map<QString, std::int64_t> expected = before;
    for (const char* table : {"thread", "transcript", "task", "asset"})
        ++expected[QString::fromLatin1(table)];
    ASSERT_TRUE(waitUntil([&] { return appliedOps() == expected; }));
    // The server's true arrives in the local column as 1.
    EXPECT_EQ(localColumn(QStringLiteral("thread"), QStringLiteral("isFavorite")).at(QStringLiteral("thr-seed-0005")), QStringLiteral("1"));
    EXPECT_EQ(localColumn(QStringLiteral("transcript"), QStringLiteral("name")).at(QStringLiteral("mem-new")), QStringLiteral("Added while away"));
    EXPECT_FALSE(localColumn(QStringLiteral("task"), QStringLiteral("id")).contains(QStringLiteral("task-seed-0003")));
    EXPECT_EQ(localColumn(QStringLiteral("asset"), QStringLiteral("title")).at(QStringLiteral("asset-seed-0002")), QStringLiteral("Renamed brief"));
    // Offset -1 asks for a shape from its start. Its absence shows that each sync went on from its
    // stored position.
    for (const auto& request : shapeRequests())
        EXPECT_EQ(request.query.find("offset=-1"), std::string::npos) << request.query;
    for (const auto& [table, shape] : tables) {
        SCOPED_TRACE(table.toStdString());
        // Reading from -1 with a limit far above the row count gives the server's whole table in
        // one call. Comparing sizes would reveal a row that was lost or a delete that was missed.
        const auto serverRows = log().read(devserver::ShapeLog::Query{user, shape, std::nullopt, {"id"}}, -1, 100'000);
        EXPECT_EQ(localColumn(table, QStringLiteral("id")).size(), serverRows.operations.size());
    }
    // Nothing arrives twice later on.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(appliedOps(), expected);
}

TEST_F(ShapeSyncManagerTest, ListShapesRestartWhenStaleAndOnlyWhileBound)
{
    // Without a database both calls must do nothing, and in particular start no tasks.
    manager->restartListShapes();
    manager->relaunchListShapesIfStale(std::chrono::seconds(60));
    EXPECT_TRUE(manager->syncTasks().empty());

    bind();
    // Holding the old task keeps its address in use, so a different pointer later on really means
    // a new task.
    const auto first = manager->syncTasks().at(QStringLiteral("thread"));
    // 59.9 seconds is still fresh and the same task stays. The next 100 ms make it exactly 60
    // seconds, which already counts as stale.
    clock.advance(std::chrono::milliseconds(59'900));
    manager->relaunchListShapesIfStale(std::chrono::seconds(60));
    EXPECT_EQ(manager->syncTasks().at(QStringLiteral("thread")), first);
    clock.advance(std::chrono::milliseconds(100));
    manager->relaunchListShapesIfStale(std::chrono::seconds(60));
    EXPECT_NE(manager->syncTasks().at(QStringLiteral("thread")), first);
    EXPECT_TRUE(first->isCancelled());
    EXPECT_EQ(manager->listShapesLaunchedAt(), clock.now());
}

TEST_F(ShapeSyncManagerTest, DetailShapesCallTheirWaitersOnceCaughtUp)
{
    std::vector<int> calls;
    // Never bound, so the request is dropped: no task starts, and the missing 0 in the list of
    // calls below shows that its waiter is not called either.
    ShapeSyncManager unbound(ShapeSyncManager::Options{&clock, {}, &monitor});
    unbound.startDetailSync(QStringLiteral("asset"), QStringLiteral("asset-seed-0000"), QStringLiteral("id"), [&] { calls.push_back(0); });
    EXPECT_TRUE(unbound.detailTasks().empty());

    bind();
    const QString id = QStringLiteral("asset-seed-0000");
    // The second request for the same item joins the first one's task, and both waiters are called
    // in the order they came.
    manager->startDetailSync(QStringLiteral("asset"), id, QStringLiteral("id"), [&] { calls.push_back(1); });
    manager->startDetailSync(QStringLiteral("asset"), id, QStringLiteral("id"), [&] { calls.push_back(2); });
    // A table the manager has no detail shape for is ignored, waiter included.
    manager->startDetailSync(QStringLiteral("nope"), id, QStringLiteral("id"), [&] { calls.push_back(9); });
    EXPECT_EQ(manager->detailTasks().size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // The shape has caught up already, so the waiter runs inside the call; the next line checks it
    // without waiting.
    manager->startDetailSync(QStringLiteral("asset"), id, QStringLiteral("id"), [&] { calls.push_back(3); });
    EXPECT_EQ(calls.back(), 3);
    EXPECT_EQ(localColumn(QStringLiteral("asset"), QStringLiteral("content")).at(id), QStringLiteral("# Quarterly planning\n\nThe brief's text."));

    const auto task = manager->detailTasks().begin()->second;
    // A forced refetch replaces the task, but only once for a given version: asking for v1 again
    // keeps the task, until clearing the record lets v1 through once more.
    manager->forceDetailRefetch(QStringLiteral("asset"), id, QStringLiteral("v1"));
    const auto forced = manager->detailTasks().begin()->second;
    EXPECT_NE(forced, task);
    manager->forceDetailRefetch(QStringLiteral("asset"), id, QStringLiteral("v1"));
    EXPECT_EQ(manager->detailTasks().begin()->second, forced);
    manager->clearForcedDetailRefetch(QStringLiteral("asset"), id);
    manager->forceDetailRefetch(QStringLiteral("asset"), id, QStringLiteral("v1"));
    EXPECT_NE(manager->detailTasks().begin()->second, forced);

    manager->stopDetailSync(QStringLiteral("asset"), id);
    EXPECT_TRUE(manager->detailTasks().empty());
    // The value ends up inside an SQL literal, so a quote in it is doubled: it's becomes 'it''s'.
    EXPECT_EQ(ShapeSyncManager::whereEquals(QStringLiteral("id"), QStringLiteral("it's")), QStringLiteral("\"id\" = 'it''s'"));
}

TEST_F(ShapeSyncManagerTest, NotebookShapesStartOnlyForPlainAssetIds)
{
    bind();
    // Refused are an empty id and ids with an underscore, a space or a quote. A hyphen and a
    // letter outside ASCII, as in the id further down, are accepted.
    for (const char* bad : {"", "nb_1", "nb 1", "nb'1"})
        manager->startNotebookSync(QString::fromUtf8(bad));
    EXPECT_TRUE(manager->detailTasks().empty());
    manager->startNotebookSync(QStringLiteral("nb-1\u00e9"));
    manager->startNotebookSync(QStringLiteral("nb-1\u00e9"));
    // One notebook has seven shapes. Starting it a second time adds none, because each task is
    // kept under a key of table, column and id.
    EXPECT_EQ(manager->detailTasks().size(), 7u);
    EXPECT_TRUE(manager->detailTasks().contains(QStringLiteral("notebook_cell:assetId:nb-1\u00e9")));
    // Stopping a notebook that was not started is harmless.
    manager->stopNotebookSync(QStringLiteral("other"));
    manager->stopNotebookSync(QStringLiteral("nb-1\u00e9"));
    EXPECT_TRUE(manager->detailTasks().empty());
}

TEST_F(ShapeSyncManagerTest, AssetRunsReportStatusAndProgressAsTheRowChanges)
{
    bind();
    // The observer wants a shared pointer while the fixture owns the manager alone. The empty
    // deleter lends it out without giving up ownership, which works because the observer is gone
    // before the fixture is.
    auto shared = std::shared_ptr<ShapeSyncManager>(manager.get(), [](ShapeSyncManager*) {});
    // The row's detail columns are in before the observation starts, so that each update below
    // follows one change of the row.
    bool caughtUp = false;
    manager->startDetailSync(QStringLiteral("asset"), QStringLiteral("asset-seed-0001"), QStringLiteral("id"),
                             [&] { caughtUp = true; });
    ASSERT_TRUE(waitUntil([&] { return caughtUp; }));
    manager->stopDetailSync(QStringLiteral("asset"), QStringLiteral("asset-seed-0001"));
    ElectricAssetRunObserver observer(database, shared);
    std::vector<AssetRunUpdate> updates;
    observer.observe(QStringLiteral("asset-seed-0001"), [&](AssetRunUpdate update) { updates.push_back(std::move(update)); });
    ASSERT_TRUE(waitUntil([&] { return updates.size() == 1; }));
    // The first update describes the row as it stands; nothing had to change for it.
    EXPECT_EQ(updates[0].status, QStringLiteral("ready"));
    EXPECT_EQ(updates[0].progress, std::nullopt);

    // Both columns change in one operation and must come out as one update, not two.
    log().upsert(user, "Asset", {{"id", "asset-seed-0001"}, {"processingStatus", "running"}, {"progress", R"({"phase":"draft","pct":40})"}});
    ASSERT_TRUE(waitUntil([&] { return updates.size() == 2; }));
    ASSERT_TRUE(updates[1].progress);
    EXPECT_EQ(updates[1].progress->pct, 40);
    EXPECT_EQ(updates[1].progress->phase, QStringLiteral("draft"));

    // Without a phase and with a fractional pct the progress is reported as absent. The status was
    // not sent, so it is still running from the change before.
    log().upsert(user, "Asset", {{"id", "asset-seed-0001"}, {"progress", R"({"pct":40.5})"}});
    ASSERT_TRUE(waitUntil([&] { return updates.size() == 3; }));
    EXPECT_EQ(updates[2], (AssetRunUpdate{QStringLiteral("running"), std::nullopt}));

    // Ending the observation also ends the detail sync it had started, as the empty task list
    // shows. An id that was not observed is ignored.
    observer.stopObserving(QStringLiteral("asset-seed-0001"));
    observer.stopObserving(QStringLiteral("never"));
    EXPECT_TRUE(manager->detailTasks().empty());
}

// An item's own shape can bring its columns before the table's shape has brought the item's row.
// They wait for the row and are written once it comes, with what changed on the server meanwhile,
// whether they came in the item's snapshot or over its live stream.
TEST_F(ShapeSyncManagerTest, DetailColumnsAheadOfTheirListRowAreWrittenWhenTheRowComes)
{
    // Real pauses: a detail shape waiting for its row asks again every quarter second.
    manager = std::make_unique<ShapeSyncManager>(ShapeSyncManager::Options{&clock, pauseOnTimer, &monitor});
    bind();
    // Puts an unfinished asset on the server, with every column the list needs and a null content.
    const auto draft = [&](const std::string& id) {
        log().upsert(user, "Asset", {{"id", id}, {"assetType", "email"}, {"title", "Draft"}, {"content", std::nullopt},
                                     {"processingStatus", "processing"}, {"isFavorite", "false"},
                                     {"createdAt", "2025-01-01T00:00:00.000Z"}, {"updatedAt", "2025-01-01T00:00:00.000Z"}});
    };
    // Changes only the text and the status, so a detail sync that kept just its first snapshot
    // would miss both.
    const auto finish = [&](const std::string& id, const std::string& text) {
        log().update(user, "Asset", {{"id", id}, {"content", text}, {"processingStatus", "done"}});
    };
    const auto keyOf = [](const char* id) {
        return ShapeSyncManager::detailShapeKey(QStringLiteral("asset"), QStringLiteral("id"), QString::fromLatin1(id));
    };
    // Searches the monitor's recorded events, not its present state, so it tells that the sync has
    // met the missing row at least once.
    const auto waitsForRow = [&](const char* id) {
        return std::any_of(monitor.events().begin(), monitor.events().end(), [&](const auto& event) {
            return event.shape == keyOf(id) && event.kind == ElectricSyncMonitor::Event::Kind::failure
                && event.message.contains(QLatin1String("missingBaseRowForDetailSync"));
        });
    };
    const auto isLive = [&](const char* id) {
        const auto found = monitor.shapes().find(keyOf(id));
        return found != monitor.shapes().end() && found->second.phase == ElectricSyncMonitor::Phase::live;
    };

    // Holds back the list's sync of this table while detail shapes go on, which makes the detail
    // columns come first. It has to precede the first draft, or the list could bring that row
    // early.
    log().holdTableReaders("Asset");
    // The snapshot brings the unfinished row, which is finished while the list row is missing.
    draft("asset-early");
    manager->startDetailSync(QStringLiteral("asset"), QStringLiteral("asset-early"));
    ASSERT_TRUE(waitUntil([&] { return waitsForRow("asset-early"); }));
    finish("asset-early", "Early text");
    // An empty snapshot: the row and its text come over the live stream.
    manager->startDetailSync(QStringLiteral("asset"), QStringLiteral("asset-late"));
    // The draft may follow only once the shape is live; written sooner, it would be part of the
    // snapshot and the test would repeat the case above.
    ASSERT_TRUE(waitUntil([&] { return isLive("asset-late"); }));
    draft("asset-late");
    finish("asset-late", "Late text");
    ASSERT_TRUE(waitUntil([&] { return waitsForRow("asset-late"); }));
    // Stopped while it waits: what it held is dropped, and nothing says it was written.
    draft("asset-stopped");
    finish("asset-stopped", "Stopped text");
    manager->startDetailSync(QStringLiteral("asset"), QStringLiteral("asset-stopped"));
    ASSERT_TRUE(waitUntil([&] { return waitsForRow("asset-stopped"); }));
    manager->stopDetailSync(QStringLiteral("asset"), QStringLiteral("asset-stopped"));
    // Detail columns alone must not create a row, not even a partial one.
    for (const char* id : {"asset-early", "asset-late", "asset-stopped"})
        EXPECT_FALSE(localColumn(QStringLiteral("asset"), QStringLiteral("id")).contains(QString::fromLatin1(id))) << id;

    log().releaseTableReaders("Asset");
    // The list brings the stopped one's row without its text; started again, its sync fetches it afresh.
    ASSERT_TRUE(waitUntil([&] {
        // Indexing the map gives an empty string while the row is missing, so this simply goes on
        // waiting.
        return localColumn(QStringLiteral("asset"), QStringLiteral("processingStatus"))[QStringLiteral("asset-stopped")]
            == QStringLiteral("done");
    }));
    // NULL proves that the stopped sync wrote nothing, and that the list shape does not carry the
    // text.
    EXPECT_EQ(localColumn(QStringLiteral("asset"), QStringLiteral("content"))[QStringLiteral("asset-stopped")], QStringLiteral("NULL"));
    manager->startDetailSync(QStringLiteral("asset"), QStringLiteral("asset-stopped"));
    // Puts the text and status of all three rows into one string, so that a failure shows the
    // whole state at once.
    const auto written = [&] {
        auto content = localColumn(QStringLiteral("asset"), QStringLiteral("content"));
        auto status = localColumn(QStringLiteral("asset"), QStringLiteral("processingStatus"));
        QStringList rows;
        for (const QString& id : {QStringLiteral("asset-early"), QStringLiteral("asset-late"), QStringLiteral("asset-stopped")})
            rows.append(id + QLatin1Char('=') + content[id] + QLatin1Char('/') + status[id]);
        return rows.join(QLatin1Char(' ')).toStdString();
    };
    const std::string expected = "asset-early=Early text/done asset-late=Late text/done asset-stopped=Stopped text/done";
    // The result is ignored on purpose: if time runs out, the comparison below fails and prints
    // what was there.
    waitUntil([&] { return written() == expected; }, std::chrono::seconds(10));
    EXPECT_EQ(written(), expected);
    // Having waited for a row must not leave a shape stuck; both go live after the write.
    EXPECT_TRUE(waitUntil([&] { return isLive("asset-early") && isLive("asset-late"); }));
}

} // namespace
} // namespace keldra::test
