/*
 * Checks that one LazyElectricAssetRunObserver, given a callable instead of a database, follows
 * runs on whichever database the sync manager holds at the time. Each signIn call switches the
 * manager to a new database, and the fixture keeps them all so it can close them.
 */
#include "codebase/LazyElectricAssetRunObserver.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"
#include "support/TestBackend.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace keldra {
namespace {

class LazyElectricAssetRunObserverTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed. Syncs are stopped and waited for before any pool
    // closes, and the loop also closes databases that a later signIn replaced.
    ~LazyElectricAssetRunObserverTest() override
    {
        sync->stopAll();
        sync->waitForStoppedSyncs();
        for (const auto& database : databases)
            database->dbQueue()->close();
    }

    std::shared_ptr<AppDatabase> signIn()
    {
        auto database = std::make_shared<AppDatabase>(QStringLiteral("lazy-runs.test/") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        databases.push_back(database);
        // The empty deleter leaves the builder to backend, which owns it.
        sync->setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}), backend.tokens);
        return database;
    }

    test::TestBackend backend;
    std::shared_ptr<ShapeSyncManager> sync = std::make_shared<ShapeSyncManager>();
    std::vector<std::shared_ptr<AppDatabase>> databases;
};

TEST_F(LazyElectricAssetRunObserverTest, FollowsRunsOnTheDatabaseOpenNow)
{
    LazyElectricAssetRunObserver observer([this] { return sync; });
    const auto ignore = [](AssetRunUpdate) {};
    // Stopping a run that was never observed, with no database set, must do no harm.
    observer.stopObserving(QStringLiteral("asset-1"));
    observer.observe(QStringLiteral("asset-1"), ignore);
    EXPECT_EQ(observer.database(), nullptr) << "nobody is signed in yet";

    const auto first = signIn();
    observer.observe(QStringLiteral("asset-1"), ignore);
    observer.observe(QStringLiteral("asset-2"), ignore);
    EXPECT_EQ(observer.database(), first);
    observer.stopObserving(QStringLiteral("asset-1"));

    // Another account: the observer on the first account's closing pool is gone, the next run
    // is followed on the new database.
    const auto second = signIn();
    // The switch alone is enough to drop the old observer; a new one appears with the next observe
    // call, not before.
    EXPECT_EQ(observer.database(), nullptr);
    observer.observe(QStringLiteral("asset-3"), ignore);
    EXPECT_EQ(observer.database(), second);
}

} // namespace
} // namespace keldra
