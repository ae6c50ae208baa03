/*
 * Drives a run watcher against a database the tests write to directly, with the sync manager
 * beside it. Asset rows go in through the database queue, and the watcher answers in two ways: by
 * calling the handler of a followed asset, or by naming the active asset of a task and action.
 * Nothing can be followed until signIn has given the sync manager a database.
 */
#include "codebase/SyncedRemoteRunWatcher.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"
#include "support/TestBackend.h"

#include <QTest>
#include <QUuid>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Rows of one plan step: id, status, created, deleted.
struct StepRow {
    const char* id;
    const char* status;
    const char* createdAt;
    bool deleted = false;
};

// The watcher, the tests and the sync manager share one database. Members are destroyed in reverse
// order, so the watcher goes first and the backend, whose request builder is only borrowed, goes
// last.
class SyncedRemoteRunWatcherTest : public ::testing::Test {
protected:
    ~SyncedRemoteRunWatcherTest() override
    {
        // Syncs are stopped and waited for before the queue closes, so that none still uses the
        // database. A test that never signed in has no database to close.
        sync->stopAll();
        sync->waitForStoppedSyncs();
        if (database)
            database->dbQueue()->close();
    }

    void signIn()
    {
        // The fresh UUID gives each sign-in its own database name, so rows of one test cannot show
        // up in another.
        database = std::make_shared<AppDatabase>(QStringLiteral("remote-runs.test/") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The empty deleter keeps the shared pointer from freeing a builder that belongs to the
        // backend.
        sync->setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}), backend.tokens);
    }

    void writeAsset(const StepRow& row, const char* progress = nullptr, const char* task = "task-1", const char* action = "act-1")
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            // Type and title are literals, so parameter 1 is the id and 4 is deletedAt. Parameters
            // left unbound are stored as NULL: a live row has no deletedAt, a row without progress
            // no progress. Writing an id again replaces its row.
            SQLite::Statement insert(db, "INSERT OR REPLACE INTO asset (id, assetType, title, createdAt, updatedAt, deletedAt, "
                                         "taskId, actionId, processingStatus, progress) VALUES (?, 'doc', 'Design', ?, ?, ?, ?, ?, ?, ?)");
            insert.bind(1, row.id);
            insert.bind(2, row.createdAt);
            insert.bind(3, row.createdAt);
            if (row.deleted)
                insert.bind(4, row.createdAt);
            insert.bind(5, task);
            insert.bind(6, action);
            insert.bind(7, row.status);
            if (progress)
                insert.bind(8, progress);
            insert.exec();
        });
    }

    std::size_t detailSyncs(const QString& assetID) const
    {
        // The key is built just as the sync manager builds it, so the count shows whether a detail
        // sync runs for this asset.
        return sync->detailTasks().count(ShapeSyncManager::detailShapeKey(QStringLiteral("asset"), QStringLiteral("id"), assetID));
    }

    test::TestBackend backend;
    std::shared_ptr<ShapeSyncManager> sync = std::make_shared<ShapeSyncManager>();
    std::shared_ptr<AppDatabase> database;
    SyncedRemoteRunWatcher watcher{[this] { return sync; }};
};

TEST_F(SyncedRemoteRunWatcherTest, ASecondWatchReplacesTheFirstAndEachChangeIsReportedDecoded)
{
    const QString asset = QStringLiteral("asset-1");
    watcher.watch(asset, [](AssetRunUpdate) {});
    EXPECT_FALSE(watcher.isWatching(asset)) << "no database, nothing followed";
    EXPECT_FALSE(watcher.activeAssetID(QStringLiteral("task-1"), QStringLiteral("act-1")));

    signIn();
    std::vector<AssetRunUpdate> first;
    std::vector<AssetRunUpdate> second;
    watcher.watch(asset, [&](AssetRunUpdate update) { first.push_back(update); });
    watcher.watch(asset, [&](AssetRunUpdate update) { second.push_back(update); });
    EXPECT_TRUE(watcher.isWatching(asset));
    EXPECT_EQ(detailSyncs(asset), 1u);

    writeAsset({"asset-1", "processing", "2026-12-20T09:00:00Z"}, R"({"stage":"reading_code","asked":3,"answered":1})");
    // Reports arrive while events are processed, so the test waits for them instead of checking
    // right after the write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.empty(); }));
    EXPECT_EQ(second.back().status, QStringLiteral("processing"));
    ASSERT_TRUE(second.back().progress);
    EXPECT_EQ(second.back().progress->asked, 3);
    EXPECT_EQ(second.back().progress->stage, QStringLiteral("reading_code"));

    writeAsset({"asset-1", "failed", "2026-12-20T09:00:00Z"}, "not json");
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.size() == 2; }));
    EXPECT_EQ(second.back().status, QStringLiteral("failed"));
    EXPECT_FALSE(second.back().progress) << "a progress text that is not JSON is no progress";
    EXPECT_TRUE(first.empty()) << "only the second handler hears";

    watcher.stopWatching(asset);
    watcher.stopWatching(QStringLiteral("asset-never"));
    EXPECT_FALSE(watcher.isWatching(asset));
    EXPECT_EQ(detailSyncs(asset), 0u);
    writeAsset({"asset-1", "done", "2026-12-20T09:00:00Z"});
    // An absent report cannot be waited for, so a fixed pause gives a wrong one time to arrive.
    QTest::qWait(50);
    EXPECT_EQ(second.size(), 2u) << "nothing after the stop";
}

TEST_F(SyncedRemoteRunWatcherTest, TheStepsNewestRunStillGoingIsFound)
{
    signIn();
    writeAsset({"older", "pending", "2026-12-20T08:00:00Z"});
    writeAsset({"newer", "processing", "2026-12-20T09:00:00Z"});
    writeAsset({"newest-deleted", "processing", "2026-12-20T10:00:00Z", true});
    writeAsset({"newest-done", "done", "2026-12-20T11:00:00Z"});
    // At 12:00 this is the latest row of all, yet it must not hide "newer" because it belongs to
    // act-2. Within act-1 the 11:00 row is done and the 10:00 row deleted, which leaves 09:00
    // ahead of 08:00.
    writeAsset({"other-step", "pending", "2026-12-20T12:00:00Z"}, nullptr, "task-1", "act-2");
    EXPECT_EQ(watcher.activeAssetID(QStringLiteral("task-1"), QStringLiteral("act-1")), QStringLiteral("newer"));
    EXPECT_EQ(watcher.activeAssetID(QStringLiteral("task-1"), QStringLiteral("act-2")), QStringLiteral("other-step"));
    EXPECT_FALSE(watcher.activeAssetID(QStringLiteral("task-2"), QStringLiteral("act-1")));
}

} // namespace
} // namespace keldra
