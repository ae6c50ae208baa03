// A memory's detail through the real detail shape of the stand-in's shape service.

#include "memories/MemoryDetailViewModel.h"

#include "support/ManualSleep.h"
#include "sync/DetailShapeSubscribing.h"
#include "sync/ShapeSyncFixture.h"
#include "sync/ShapeSyncManager.h"

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

class MemoryDetailSyncTest : public test::ShapeSyncFixture {
protected:
    // The default member initializers run before this body, so the manager already exists and
    // needs only its database and tokens here.
    MemoryDetailSyncTest()
    {
        server->seedDemoShapes(user);
        manager->setDatabase(database, builder, tokens);
    }

    // The manager's sleep callback captures this fixture and writes to its pauses. Syncs are
    // stopped first and then waited for, so none is still running when the members are destroyed
    // after this body.
    ~MemoryDetailSyncTest() override
    {
        manager->stopAll();
        manager->waitForStoppedSyncs();
    }

    // A model of the memory whose detail-ready timer never ends, so that only the sync ends a load.
    std::unique_ptr<MemoryDetailViewModel> modelOf(const char* memoryId)
    {
        // The null argument stands where other tests pass a backend's client, so this model has no
        // client of its own.
        auto model = std::make_unique<MemoryDetailViewModel>(QString::fromLatin1(memoryId), nullptr, false, clock);
        model->setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return time.sleeper()(duration); });
        model->setDatabase(database);
        model->setShapeSyncManager(DetailShapeSubscribing::over(*manager));
        return model;
    }

    // A shape counts as followed while the manager holds a task under its key. The table and
    // column must match those the model subscribes with, or the lookup misses.
    static bool follows(const ShapeSyncManager& sync, const char* memoryId)
    {
        return sync.detailTasks().contains(ShapeSyncManager::detailShapeKey(
            QStringLiteral("transcript"), QStringLiteral("id"), QString::fromLatin1(memoryId)));
    }

    test::ManualSleep time;
    std::unique_ptr<ShapeSyncManager> manager = std::make_unique<ShapeSyncManager>(ShapeSyncManager::Options{
        &clock, [this](std::chrono::milliseconds duration, std::stop_token) -> QCoro::Task<void> {
            pauses.push_back(duration);
            co_return;
        },
        &monitor});
};

TEST_F(MemoryDetailSyncTest, ASeededMemoryLoadsThroughItsDetailShapeUntilLetGo)
{
    const auto model = modelOf("mem-yesterday");
    runTask(model->load(), std::chrono::seconds(30));
    ASSERT_TRUE(model->detail());
    EXPECT_EQ(model->displayTitle(), QStringLiteral("Customer call with Acme"));
    // load() may return as soon as the row shows, which can be before the shape has caught up,
    // hence the separate wait.
    EXPECT_TRUE(waitUntil([&] { return model->isDetailCaughtUp(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(follows(*manager, "mem-yesterday"));

    model->deactivate();
    // Checked without waiting: deactivate() has to drop the task before it returns.
    EXPECT_FALSE(follows(*manager, "mem-yesterday"));
}

TEST_F(MemoryDetailSyncTest, AMemoryTheServerDoesNotHaveEndsTheLoadWhenCaughtUp)
{
    const auto model = modelOf("mem-nowhere");
    runTask(model->load(), std::chrono::seconds(30));
    EXPECT_TRUE(model->isDetailCaughtUp());
    EXPECT_FALSE(model->isLoading());
    // The manual timer is never moved here, so the load ended through the catch-up and not by
    // running out of time.
    EXPECT_FALSE(model->didTimeout());
    EXPECT_FALSE(model->detail());
}

TEST_F(MemoryDetailSyncTest, ARequestedDetailVersionRestartsTheRowsSyncOncePerVersion)
{
    const std::shared_ptr<DetailShapeSubscribing> detailSync = DetailShapeSubscribing::over(*manager);
    const QString table = QStringLiteral("transcript");
    const QString column = QStringLiteral("id");
    const QString id = QStringLiteral("mem-yesterday");
    const QString key = ShapeSyncManager::detailShapeKey(table, column, id);
    bool caughtUp = false;
    detailSync->startDetailSync(table, column, id, [&] { caughtUp = true; });
    ASSERT_TRUE(waitUntil([&] { return caughtUp; }, std::chrono::seconds(30)));
    // The address of the task tells one run from the next. at() throws if the key has no task,
    // which would fail the test.
    const auto running = [&] { return manager->detailTasks().at(key).get(); };

    const auto* first = running();
    detailSync->requestDetailRefetch(table, column, id, QStringLiteral("v9"));
    const auto* restarted = running();
    EXPECT_NE(restarted, first);
    // The same version again leaves the running task in place.
    detailSync->requestDetailRefetch(table, column, id, QStringLiteral("v9"));
    EXPECT_EQ(running(), restarted);
    // Clearing forgets the version, so the same "v9" may restart the sync once more.
    detailSync->clearDetailRefetch(table, column, id);
    detailSync->requestDetailRefetch(table, column, id, QStringLiteral("v9"));
    EXPECT_NE(running(), restarted);
}

} // namespace
} // namespace keldra
