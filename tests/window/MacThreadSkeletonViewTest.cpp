/*
 * Checks the loading skeleton's layout, its lack of input and accessible children, and its
 * colours. LoadingScreen puts the skeleton in a shown host and stops the shimmer, so pixels can be
 * compared exactly; one test then moves the band by hand to see it light a bar. The layout tests
 * read the rectangles the view reports, while the colour tests sample two fixed points of a
 * rendered image, one on the title bar and one on the sidebar.
 */
#include "support/Screenshot.h"
#include "threads/views/MacThreadSkeletonView.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/MacSkeletonShimmer.h"
#include "ui/Palette.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace keldra {
namespace {

class MacThreadSkeletonViewTest : public ::testing::Test {
protected:
    // The override is shared by the process, so a test that ended in dark would otherwise colour
    // the next one.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }
};

// A Thread screen stand-in holding the skeleton, as the detail screen does while loading.
struct LoadingScreen {
    QWidget host;
    MacThreadSkeletonView* skeleton;

    LoadingScreen(bool showsSidebar, QSize size)
        : skeleton(new MacThreadSkeletonView(showsSidebar))
    {
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the skeleton to the layout gives it the host as parent, so the host deletes it
        // and the raw pointer is good for as long as this struct lives.
        layout->addWidget(skeleton);
        host.resize(size);
        host.show();
        // The band held outside the view, so every shape shows its own colour.
        skeleton->shimmer().sweep().pause();
        // A paused animation still takes a new time and then stays there, so the band does not
        // move between this line and a later grab.
        skeleton->shimmer().sweep().setCurrentTime(0);
    }
};

TEST_F(MacThreadSkeletonViewTest, ColumnsFollowTheSidebarSettingAndTheWindowWidth)
{
    struct Case {
        bool showsSidebar;
        int mainWidthAt1000;
    };
    // With the sidebar, 260 goes to it and 1 more is left between the columns, so the main column
    // gets 739 of the 1000.
    for (const Case& c : {Case{false, 1000}, Case{true, 1000 - 1 - 260}}) {
        SCOPED_TRACE(c.showsSidebar ? "with sidebar" : "without sidebar");
        LoadingScreen screen(c.showsSidebar, {1000, 700});
        EXPECT_EQ(screen.skeleton->showsSidebar(), c.showsSidebar);
        EXPECT_EQ(screen.skeleton->mainColumn().width(), c.mainWidthAt1000);
        EXPECT_EQ(!screen.skeleton->sidebar().isEmpty(), c.showsSidebar);
        if (c.showsSidebar) {
            EXPECT_EQ(screen.skeleton->sidebar().width(), 260);
            EXPECT_EQ(screen.skeleton->sidebar().height(), 700);
        }

        // Full-width bars follow the column; fixed bars keep their widths.
        const auto widths = [&] {
            std::vector<int> all;
            for (const QRect& bar : screen.skeleton->mainColumnBars())
                all.push_back(bar.width());
            return all;
        };
        const std::vector<int> before = widths();
        // The host is on show, so the layout runs during this call and the bars can be measured
        // straight after it.
        screen.host.resize(900, 700);
        const std::vector<int> after = widths();
        ASSERT_EQ(before.size(), after.size());
        // Despite its name this counts the bars whose width changed; here the window gets
        // narrower, so they shrink.
        int grown = 0;
        int kept = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            (before[i] == after[i] ? kept : grown) += 1;
        // The main column bears the whole loss of 100: 1000 becomes 900 without the sidebar, and
        // 739 becomes 639 with it.
        EXPECT_EQ(screen.skeleton->mainColumn().width(), c.mainWidthAt1000 - 100);
        EXPECT_GE(grown, 10);
        EXPECT_GE(kept, 40);
        EXPECT_TRUE(std::ranges::find(after, 420) != after.end());
    }
}

TEST_F(MacThreadSkeletonViewTest, NeverScrollsTakesNoInputAndIsOneAccessibleElement)
{
    LoadingScreen screen(true, {900, 500});
    const QRect column = screen.skeleton->mainColumn();
    EXPECT_EQ(column.y(), 0);
    // The column is taller than the 500 available while the view is not, so the surplus is cut off
    // at the bottom instead of scrolling or stretching the window.
    EXPECT_GT(column.height(), 500);
    EXPECT_LE(screen.skeleton->height(), 500);

    // The skeleton covers the whole host, and childAt passes over widgets that let mouse events
    // through. A null here means that a click at that point goes to the host.
    for (const QPoint point : {QPoint(40, 40), QPoint(450, 300), QPoint(800, 100)})
        EXPECT_EQ(screen.host.childAt(point), nullptr) << point.x() << "," << point.y();

    EXPECT_EQ(screen.skeleton->accessibleName(), "Loading Thread");
    EXPECT_EQ(screen.skeleton->objectName(), "thread-skeleton");
    EXPECT_FALSE(accessibility::isHidden(screen.skeleton));
    // The shapes and section names are painted: nothing inside is read out on its own.
    EXPECT_TRUE(screen.skeleton->findChildren<QWidget*>().isEmpty());
}

TEST_F(MacThreadSkeletonViewTest, ScreenshotsShowThePaletteInLightAndDark)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        LoadingScreen screen(true, {1000, 900});
        const QImage shot = test::takeScreenshot(screen.host, dark ? "thread-skeleton-dark" : "thread-skeleton-light");
        ASSERT_EQ(shot.size() / shot.devicePixelRatio(), QSize(1000, 900));
        EXPECT_FALSE(test::isBlank(shot));
        const qreal ratio = shot.devicePixelRatio();
        // Points are given in logical pixels, while the image is in device pixels. At a ratio of 2
        // the title point 224, 36 is read at 448, 72.
        const auto at = [&](QPoint point) { return shot.pixelColor(point * ratio).rgb(); };
        // Inside the title's first bar, and on the sidebar's background beside its shapes.
        EXPECT_EQ(at({24 + 200, 24 + 12}), Palette::border().rgb()) << test::hex(Palette::border());
        EXPECT_EQ(at({1000 - 8, 450}), Palette::panelBackground().rgb()) << test::hex(Palette::panelBackground());

        // The band, stepped to the middle of the view, lights the title bar beneath it.
        screen.skeleton->shimmer().sweep().setCurrentTime(686);
        // The first image was taken with the band outside the view, so a new grab is needed to see
        // it in its new place.
        const QImage lit = screen.host.grab().toImage();
        EXPECT_NE(lit.pixelColor(QPoint(24 + 200, 24 + 12) * ratio).rgb(), Palette::border().rgb());
    }
}

TEST_F(MacThreadSkeletonViewTest, AnAppearanceSwitchRecoloursTheShownSkeleton)
{
    Appearance::shared().setOverride(false);
    LoadingScreen screen(true, {1000, 700});
    const QPoint titleBar(24 + 200, 24 + 12);
    const QPoint sidebarEdge(1000 - 8, 450);
    // The screen is built once, before the loop. The first pass sets the value it already has, the
    // next goes to dark, and the last comes back, so a recolouring that worked in one direction
    // alone would fail.
    for (const bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        const QImage shot = screen.host.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        // The palette is asked again on each pass, so the expected colour changes with the
        // appearance.
        EXPECT_EQ(shot.pixelColor(titleBar * ratio).rgb(), Palette::border().rgb());
        EXPECT_EQ(shot.pixelColor(sidebarEdge * ratio).rgb(), Palette::panelBackground().rgb());
    }
}

} // namespace
} // namespace keldra
