// The launcher's window against a real window manager: run by tests/support/with-x11, which starts
// an Xvfb of the test's own with two monitors, (0, 0, 800, 1000) and (800, 300, 800, 700), and
// openbox on it.

#include "XProbe.h"

#include "launcher/LauncherController.h"
#include "launcher/views/LauncherPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

constexpr int deadlineMs = 10000;

MacBrowseCatalog catalog()
{
    MacBrowseCatalog catalog;
    catalog.items.emplace_back(MacSearchResult::Kind::thread, QStringLiteral("t1"), QStringLiteral("Quarterly planning"),
                               QStringLiteral("Budget and hiring"), QString(), Timestamp{});
    return catalog;
}

class LauncherPanelX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("KELDRA_TEST_WINDOW_MANAGER") || QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs Xvfb and openbox (scripts/install-deps); run through tests/support/with-x11";
        probe = std::make_unique<XProbe>();
        launcher.isSignedIn = [] { return true; };
        launcher.searchCatalogCache = std::make_shared<const MacBrowseCatalog>(catalog());
        launcher.presenter = &presenter;
        // Another program's window under the whole panel, active before the launcher opens.
        other.setWindowTitle(QStringLiteral("Other"));
        other.setGeometry(0, 30, 1600, 970);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe->activeWindow() == other.winId(); }, deadlineMs));
    }

    LauncherPanel& panel() { return *presenter.panel(); }
    xcb_window_t panelWindow() { return xcb_window_t(panel().winId()); }

    // Summons the launcher as a hot key press now would, and waits for the window manager to make
    // the panel the active window.
    void present()
    {
        pressTime = probe->serverTime();
        launcher.present(LauncherMode::search);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return probe->activeWindow() == panelWindow() && panel().isActiveWindow(); }, deadlineMs));
    }

    void expectClosed()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return launcher.mode() == LauncherMode::hidden && !probe->isMapped(panelWindow()); }, deadlineMs));
    }

    void movePointer(QPoint to)
    {
        probe->movePointer(to);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == to; }, deadlineMs));
    }

    void expectFloatingAndActivatedAtThePress()
    {
        const QList<QByteArray> states = probe->states(panelWindow());
        for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_TRUE(states.contains(state)) << state << " in " << states.join(' ').constData();
        // openbox has no sticky state (no viewports): every desktop is what keeps the panel in view.
        EXPECT_EQ(states.contains("_NET_WM_STATE_STICKY"), probe->supports("_NET_WM_STATE_STICKY"));
        EXPECT_EQ(probe->property(panelWindow(), "_NET_WM_DESKTOP"), std::vector<quint32>{0xFFFFFFFFu});
        const std::vector<quint32> times = probe->activationTimes(panelWindow());
        EXPECT_NE(std::find(times.begin(), times.end(), pressTime), times.end()) << "no activation at the press";
    }

    std::unique_ptr<XProbe> probe;
    quint32 pressTime = 0;
    LauncherController launcher;
    LauncherPanelPresenter presenter{launcher, LauncherServices{.pressTime = [this] { return pressTime; }}};
    QWidget other;
};

// x = round(avail.mid − 340), top = round(avail.top + 0.22 · avail.height − 20), where avail is the
// available area of the pointer's monitor.
TEST_F(LauncherPanelX11Test, ThePanelFloatsOnEveryDesktopOnThePointersMonitorAndIsActivatedAtThePress)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const struct {
        QPoint pointer;
        QRect available;
        QRect frame;
    } cases[] = {
        {QPoint(300, 500), QRect(0, 0, 800, 1000), QRect(60, 200, 680, 580)},
        {QPoint(1200, 500), QRect(800, 300, 800, 700), QRect(860, 434, 680, 580)},
    };
    for (const auto& c : cases) {
        movePointer(c.pointer);
        ASSERT_EQ(QGuiApplication::screenAt(c.pointer)->availableGeometry(), c.available);
        present();
        EXPECT_EQ(probe->placement(panelWindow()).frame, c.frame) << c.pointer.x();
        expectFloatingAndActivatedAtThePress();
        launcher.dismiss(LauncherDismissReason::cancel);
        expectClosed();
    }
}

TEST_F(LauncherPanelX11Test, AnotherWindowTakingTheActivationClosesItAndItShowsAgainAsBefore)
{
    present();
    probe->activate(xcb_window_t(other.winId()));
    expectClosed();

    present();
    expectFloatingAndActivatedAtThePress();
    launcher.dismiss(LauncherDismissReason::cancel);
    expectClosed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe->activeWindow() != panelWindow(); }, deadlineMs));
}

struct Surface {
    const char* name;
    bool compositor;
};

class LauncherPanelSurfaceX11Test : public LauncherPanelX11Test, public ::testing::WithParamInterface<Surface> {
protected:
    void SetUp() override
    {
        LauncherPanelX11Test::SetUp();
        if (IsSkipped() || !GetParam().compositor)
            return;
        compositor.start(QStringLiteral("xcompmgr"), {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe->hasCompositor(); }, deadlineMs)) << "xcompmgr did not start";
    }

    void TearDown() override
    {
        compositor.kill();
        compositor.waitForFinished();
    }

    QProcess compositor;
};

// Without a compositor the clear margin would show black: the window is cut to the card, and a
// click beside it reaches the window below. With one the window is see-through and takes the click.
TEST_P(LauncherPanelSurfaceX11Test, TheSurfaceIsWhatTheDisplayCanShowAndAClickBesideTheCardClosesIt)
{
    present();
    const XProbe::Placement placement = probe->placement(panelWindow());
    EXPECT_EQ(placement.depth, 32);
    if (GetParam().compositor) {
        EXPECT_EQ(probe->boundingShape(panelWindow()), std::nullopt);
        EXPECT_DOUBLE_EQ(panel().surfaceOpacity(), 0.9);
    } else {
        EXPECT_EQ(probe->boundingShape(panelWindow()), panel().card()->geometry());
        EXPECT_DOUBLE_EQ(panel().surfaceOpacity(), 1.0);
    }

    probe->click(placement.frame.topLeft() + QPoint(8, 8));
    expectClosed();
    if (!GetParam().compositor) {
        EXPECT_EQ(probe->activeWindow(), other.winId());
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, LauncherPanelSurfaceX11Test,
                         ::testing::Values(Surface{"WithoutACompositor", false}, Surface{"WithACompositor", true}),
                         [](const ::testing::TestParamInfo<Surface>& info) { return std::string(info.param.name); });

} // namespace
