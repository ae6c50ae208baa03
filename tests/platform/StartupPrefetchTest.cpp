#include "platform/StartupPrefetch.h"

#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The start's own order: the configuration read ahead, a second call that must not start another
// reader, the font list waiting for it on the pool, and the main thread's wait before it lays out.
TEST(StartupPrefetch, FontListFollowsTheConfigurationReadAhead)
{
    waitForFontConfiguration(); // never started: returns at once
    prefetchBeforeApplication();
    prefetchBeforeApplication();
    prefetchForFirstPaint();
    waitForFontConfiguration();

    FcConfig* configuration = FcConfigGetCurrent();
    ASSERT_NE(configuration, nullptr);
    const FcFontSet* fonts = FcConfigGetFonts(configuration, FcSetSystem);
    ASSERT_NE(fonts, nullptr);
    EXPECT_GT(fonts->nfont, 0);

    waitForStartupPrefetch();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    waitForStartupPrefetch(); // a second wait, as a refused start makes, finds nothing left
}

} // namespace
} // namespace keldra
