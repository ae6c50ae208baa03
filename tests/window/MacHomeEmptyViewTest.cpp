#include "home/views/MacHomeEmptyView.h"
#include "storage/CacheManagerProvider.h"
#include "support/MainWindowFixture.h"
#include "support/RunTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using MacHomeEmptyViewTest = MainWindowFixture;

// The empty home's own model reads and writes the account's cache like the home list's does, so a
// bootstrap it loads is there for the next launch.
TEST_F(MacHomeEmptyViewTest, ItsHomeLoadKeepsTheBootstrapInTheCache)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    QTemporaryDir folder;
    const auto cache = std::make_shared<CacheManager>(folder.path());
    CacheManagerProvider::shared().manager(cache);
    ASSERT_FALSE(runTask(cache->loadBootstrap()).has_value());

    show<MacHomeEmptyView>({900, 640});
    std::optional<CacheManager::Bootstrap> cached;
    ASSERT_TRUE(waitUntil([&] { return (cached = runTask(cache->loadBootstrap())).has_value(); }));
    EXPECT_EQ(cached->first.email, QStringLiteral("demo@keldra.local"));
}

} // namespace
} // namespace keldra::test
