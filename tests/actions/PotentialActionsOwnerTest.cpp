// A memory's potential actions read for a memory model that is gone before the reply arrives.

#include "actions/PotentialActionsModel.h"
#include "api/catalog/MemoryEndpoints.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "memories/MemoryDetailViewModel.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

TEST(PotentialActionsOwnerTest, AReadEndingAfterItsMemoryModelIsGoneStoresNothing)
{
    TestBackend backend;
    const std::string path = "/api/private/mobile/memories/mem-demo-1/potential-actions";
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("GET", path, slow, 2);

    auto model = std::make_unique<MemoryDetailViewModel>(QStringLiteral("mem-demo-1"), backend.sharedClient(), false,
                                                         Clock::system());
    const std::shared_ptr<PotentialActionsModel> actions = model->sharedPotentialActions();
    MemoryDetailViewModel* owner = model.get();
    detach(owner, [owner](Bound) { return owner->reloadPotentialActions(); }, QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests().empty(); }));
    model.reset();

    // A second read sent after the first and slowed alike ends after it.
    const MemoryEndpoints endpoints(backend.client());
    EXPECT_FALSE(runTask(endpoints.potentialActions(QStringLiteral("mem-demo-1"))).items.empty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(actions->loaded());
}

} // namespace
} // namespace keldra::test
