/*
 * Drives the tab bar as a user would, with clicks, hovers, drags and key presses, and checks both
 * what the bar shows and what it changes in the app state. The state holds the list of tabs and
 * the bar mirrors it, so a test may act on either side and look at the other. Tabs are looked up
 * by their place in the state, then by id in the bar, which keeps the lookup right after a
 * reorder. Events are sent straight to the widgets, without waiting for the window system.
 */
#include "app/AppState.h"
#include "app/AccountState.h"
#include "app/Navigation.h"
#include "support/MotionOverride.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "tabs/views/MacTabBarButton.h"
#include "tabs/views/MacTabBarTab.h"
#include "tabs/views/MacTabBarView.h"
#include "ui/Appearance.h"
#include "ui/MacShellColors.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The app state starts with one tab, which is why tests use tab(0) before opening more.
class MacTabBarViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host owns the bar and deletes it. As the host is declared after the app state, it
        // goes first, and the bar does not outlive the state it shows.
        bar = new MacTabBarView(appState, &host);
        host.resize(532, bar->height());
        bar->setGeometry(0, 0, 532, bar->height());
        host.show();
    }

    // The appearance is shared by the whole process, so a dark override must not leak into the
    // next test.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }

    // Opens tabs until there are `count`, the last one active.
    void openTabs(int count)
    {
        // Only ever adds: a count at or below the present number changes nothing. Titles are
        // numbered from the size before the opening, so the second tab is called Tab 1.
        while (appState.tabs().size() < count)
            appState.openTab(MacSection::home, std::nullopt, QStringLiteral("Tab %1").arg(appState.tabs().size()),
                             MacViewHint::default_);
    }

    QStringList order() const
    {
        QStringList ids;
        for (const MacTab& tab : appState.tabs())
            ids << tab.id;
        return ids;
    }

    // The index is a place in the present order, so after a reorder the same index gives a
    // different widget. Tests that follow one tab keep the pointer instead.
    MacTabBarTab* tab(int index) const { return bar->tabView(appState.tabs().at(index).id); }

    // A mouse event on the tab at a point given in the bar's coordinates.
    void mouse(MacTabBarTab* target, QEvent::Type type, QPoint inBar, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // Mapped anew for each event, because the tab itself may have moved since the last one
        // while the point is fixed in the bar.
        const QPoint local = target->mapFrom(bar, inBar);
        // A move has no button of its own in Qt; the ones held down are passed separately. A
        // release therefore has to be sent with no buttons held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }

    QPoint centreOf(int index) const { return tab(index)->geometry().center(); }

    // Presses the tab and moves past the drag distance.
    void startDrag(MacTabBarTab* dragged)
    {
        const QPoint start = dragged->geometry().center();
        mouse(dragged, QEvent::MouseButtonPress, start);
        // One pixel more than the drag distance, so that the move is surely taken for a drag and
        // not for an unsteady click.
        mouse(dragged, QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 1, 0));
    }

    AppState appState;
    QWidget host;
    MacTabBarView* bar = nullptr;
};

TEST_F(MacTabBarViewTest, TabsShareTheRowUpToTheCapAndNeverBelowTheFloor)
{
    struct Case {
        int row;
        int tabs;
        int width;
    };
    // A row of 532 leaves 400 for the tabs: four get 100, five get 80, and nine get 44, rounded
    // down from 44.4. Two would get 200, which is also the cap and the answer for no tabs. In the
    // last two cases the share falls below the floor, so the minimum width applies even if the
    // tabs no longer fit.
    const Case cases[] = {{532, 2, 200}, {532, 4, 100}, {532, 5, 80}, {532, 9, 44}, {532, 0, 200},
                          {140, 3, MacTabBarView::minTabWidth}, {100, 1, MacTabBarView::minTabWidth}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " points, " << c.tabs << " tabs");
        EXPECT_EQ(MacTabBarView::tabWidth(c.row, c.tabs), c.width);
    }
}

TEST_F(MacTabBarViewTest, NarrowerTabsDropTheirTitleThenTheirSymbol)
{
    struct Case {
        int tabs;
        bool title;
        bool symbol;
    };
    // The widths are 100, 80 and 44, so the title goes between the first two and the symbol
    // between the last two. The counts have to rise, since openTabs cannot close tabs.
    for (const Case& c : {Case{4, true, true}, Case{5, false, true}, Case{9, false, false}}) {
        SCOPED_TRACE(c.tabs);
        openTabs(c.tabs);
        MacTabBarTab* first = tab(0);
        EXPECT_EQ(first->width(), MacTabBarView::tabWidth(532, c.tabs));
        EXPECT_EQ(first->showsTitle(), c.title);
        EXPECT_EQ(first->showsSymbol(), c.symbol);
        EXPECT_FALSE(first->closeButton()->isHidden());
    }
    // The recording tab keeps its dot however narrow it is.
    appState.selectTab(appState.tabs().at(0).id);
    appState.account().setIsRecording(true);
    EXPECT_TRUE(tab(0)->showsDot());
    EXPECT_TRUE(bar->isTabRecordingPulse());
}

TEST_F(MacTabBarViewTest, CloseButtonsNeedTwoTabsAndNeverShowOnTheRecordingTab)
{
    // The only tab cannot be closed.
    EXPECT_TRUE(tab(0)->closeButton()->isHidden());
    openTabs(2);
    // The second tab was opened last and is active, so it becomes the recording tab.
    appState.account().setIsRecording(true);
    const QString recordingId = appState.tabs().at(1).id;
    ASSERT_EQ(appState.account().recordingTabId(), recordingId);
    MacTabBarTab* recording = tab(1);
    EXPECT_TRUE(recording->closeButton()->isHidden());
    EXPECT_FALSE(tab(0)->closeButton()->isHidden());
    EXPECT_EQ(recording->shownTitle(), "Recording…");
    // The title stays when another tab is selected, and so does the recording tab's claim on it;
    // the accent colour marks it while it is inactive.
    appState.selectTab(appState.tabs().at(0).id);
    EXPECT_EQ(recording->shownTitle(), "Recording…");
    EXPECT_EQ(recording->titleColor(), MacShellColors::accent().current());

    // The close button shows on the active or hovered tab only.
    EXPECT_EQ(tab(0)->closeButton()->drawnOpacity(), 1.0);
    // With the recording over, the second tab has its close button back, but an inactive tab
    // without the pointer draws it fully transparent. Being hidden and being drawn at zero opacity
    // are two separate things here.
    appState.account().setIsRecording(false);
    EXPECT_EQ(tab(1)->closeButton()->drawnOpacity(), 0.0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tab(1), &enter);
    EXPECT_EQ(bar->hoveredTabId(), recordingId);
    EXPECT_EQ(tab(1)->closeButton()->drawnOpacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tab(1), &leave);
    EXPECT_EQ(bar->hoveredTabId(), std::nullopt);
}

TEST_F(MacTabBarViewTest, ClicksSelectCloseAndToggleTheSidebar)
{
    openTabs(3);
    const QStringList ids = order();
    tab(0)->click();
    EXPECT_EQ(appState.activeTabId(), ids[0]);
    // Closing an inactive tab leaves the active one alone. Closing the active one, two lines
    // further down, hands over to the tab that remains.
    tab(2)->closeButton()->click();
    EXPECT_EQ(order(), (QStringList{ids[0], ids[1]}));
    tab(0)->closeButton()->click();
    EXPECT_EQ(order(), QStringList{ids[1]});
    EXPECT_EQ(appState.activeTabId(), ids[1]);

    // Remembered to show that collapsing the sidebar does not shift the button.
    const int expandedX = bar->sidebarToggle()->x();
    bar->sidebarToggle()->click();
    EXPECT_TRUE(appState.navigation().sidebarCollapsed());
    EXPECT_EQ(bar->sidebarToggle()->x(), expandedX) << "no window buttons to make room for";
    bar->sidebarToggle()->click();
    EXPECT_FALSE(appState.navigation().sidebarCollapsed());
}

TEST_F(MacTabBarViewTest, ATabThatAppearsUnderThePointerTakesItsHover)
{
    // A new tab is shown before the bar knows it: the pointer resting where it appears makes the
    // tab report its hover at once, while the bar is still taking in the new list of tabs.
    openTabs(1);
    // A new child widget sits at its parent's origin until it is placed, so a pointer at (2, 2)
    // lies over the new tab before the bar has laid it out.
    const QPoint resting = host.mapToGlobal(QPoint(2, 2));
    QCursor::setPos(resting);
    QTest::mouseMove(host.windowHandle(), QPoint(2, 2));
    appState.openTab(MacSection::read, QStringLiteral("thr-1"), QStringLiteral("Quarterly plan"), MacViewHint::default_);
    // Reaching this point shows that a hover reported in the middle of the update did no harm; the
    // tab must then be both active and hovered.
    ASSERT_EQ(appState.tabs().size(), 2);
    EXPECT_TRUE(tab(1)->look().active);
    EXPECT_TRUE(tab(1)->look().hovered);
}

TEST_F(MacTabBarViewTest, TheAddButtonOpensATabForTheSelectedSection)
{
    struct Case {
        MacSection selected;
        MacSection opened;
        const char* title;
    };
    // Home, memories and debug open a tab of their own kind and work opens a new document, while
    // email and read fall back to home.
    const Case cases[] = {{MacSection::home, MacSection::home, "Conversations"},
                          {MacSection::memories, MacSection::memories, "Memories"},
                          {MacSection::work, MacSection::write, "New Document"},
                          {MacSection::email, MacSection::home, "Conversations"},
                          {MacSection::read, MacSection::home, "Conversations"},
                          {MacSection::debug, MacSection::debug, "Inspector"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(mac_section::toRaw(c.selected).toStdString());
        // Set again for each case, because the tab opened by the previous click may have changed
        // the selection.
        appState.navigation().setSelectedSection(c.selected);
        const qsizetype before = appState.tabs().size();
        bar->addButton()->click();
        ASSERT_EQ(appState.tabs().size(), before + 1);
        const MacTab& added = appState.tabs().last();
        EXPECT_EQ(added.section, c.opened);
        EXPECT_EQ(added.title, c.title);
        // The new tab stands for a section and not for a particular item.
        EXPECT_EQ(added.itemId, std::nullopt);
        EXPECT_EQ(appState.activeTabId(), added.id);
        EXPECT_EQ(bar->tabView(added.id)->objectName(), QStringLiteral("tab-") + c.title);
    }
}

TEST_F(MacTabBarViewTest, AnEmptyTitleShowsTheSectionsDefault)
{
    QList<MacTab> tabs = appState.tabs();
    // Works on a copy and hands back the whole list. The id is kept, so the lookup below still
    // finds the tab.
    tabs[0].title.clear();
    tabs[0].section = MacSection::tasks;
    appState.setTabs(tabs);
    // The object name follows the stored title, which is empty, while the shown and the spoken
    // name fall back to the section.
    EXPECT_EQ(tab(0)->objectName(), "tab-");
    EXPECT_EQ(tab(0)->shownTitle(), "Tasks");
    EXPECT_EQ(tab(0)->accessibleName(), "Tasks");
}

TEST_F(MacTabBarViewTest, BackAndForwardFollowTheHistoryPosition)
{
    struct Case {
        int entries;
        int index;
        bool back;
        bool forward;
    };
    // Back needs an index above 0, forward an index below the last. With three entries, index 1
    // allows both, and an empty history allows neither, whether its index is -1 or 0.
    const Case cases[] = {{0, -1, false, false}, {0, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries at " << c.index);
        QList<MacNavEntry> history;
        for (int i = 0; i < c.entries; ++i)
            history << MacNavEntry(MacSection::home, QString::number(i));
        appState.setNavHistory(history);
        appState.setNavHistoryIndex(c.index);
        EXPECT_EQ(bar->backButton()->isEnabled(), c.back);
        EXPECT_EQ(bar->forwardButton()->isEnabled(), c.forward);
        EXPECT_EQ(bar->backButton()->drawnOpacity(), c.back ? 1.0 : 0.3);
    }
    // The last case left three entries at index 2, so one step back gives 1 and one forward gives
    // 2 again.
    bar->backButton()->click();
    EXPECT_EQ(appState.navHistoryIndex(), 1);
    bar->forwardButton()->click();
    EXPECT_EQ(appState.navHistoryIndex(), 2);
}

TEST_F(MacTabBarViewTest, DraggingReordersOneStepPerTabEntered)
{
    // With reduced motion a moved tab is in its new place at once, so the centres read during the
    // drag are final ones and not points along a glide.
    const test::MotionOverride motion(true);
    openTabs(3);
    const QStringList ids = order();
    MacTabBarTab* dragged = tab(0);
    startDrag(dragged);
    EXPECT_EQ(bar->draggedTabId(), ids[0]);
    EXPECT_EQ(dragged->drawnOpacity(), 0.4);
    EXPECT_EQ(order(), ids) << "over itself nothing moves";

    // Coming from the left, the dragged tab lands behind the one it enters: 0 1 2 becomes 1 0 2.
    mouse(dragged, QEvent::MouseMove, centreOf(1));
    EXPECT_EQ(order(), (QStringList{ids[1], ids[0], ids[2]}));
    // The dragged tab now lies under the pointer itself, so a further small move finds no other
    // tab to pass.
    mouse(dragged, QEvent::MouseMove, centreOf(1) + QPoint(3, 0));
    EXPECT_EQ(order(), (QStringList{ids[1], ids[0], ids[2]})) << "staying over the tab moves it once";
    mouse(dragged, QEvent::MouseMove, centreOf(2));
    EXPECT_EQ(order(), (QStringList{ids[1], ids[2], ids[0]}));
    EXPECT_EQ(bar->tabView(ids[0])->x(), tab(2)->x());

    // Jumps from the last place to the first in one event. The tab entered there is ids[1], and
    // the dragged one goes before it, which restores the first order.
    mouse(dragged, QEvent::MouseMove, centreOf(0));
    EXPECT_EQ(order(), (QStringList{ids[0], ids[1], ids[2]})) << "from the right it lands before the target";

    mouse(dragged, QEvent::MouseButtonRelease, centreOf(0), Qt::NoButton);
    EXPECT_EQ(bar->draggedTabId(), std::nullopt);
    EXPECT_EQ(dragged->drawnOpacity(), 1.0);
    // The last opened tab is still active, although the press and the release both fell on the
    // dragged one.
    EXPECT_EQ(appState.activeTabId(), ids[2]) << "a drag is no click";
}

// A reordered tab glides from its old place to its new one; with less motion it is there at once.
TEST_F(MacTabBarViewTest, AMovedTabGlidesToItsNewPlace)
{
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "less motion" : "full motion");
        // Lives for one pass of the loop, so the second pass starts with its own setting.
        const test::MotionOverride motion(reduceMotion);
        openTabs(3);
        const QStringList ids = order();
        MacTabBarTab* moved = bar->tabView(ids[0]);
        const int from = moved->x();
        const int to = bar->tabView(ids[2])->x();
        appState.moveTab(ids[0], ids[2]);
        EXPECT_EQ(order(), (QStringList{ids[1], ids[2], ids[0]}));
        // Read straight after the move, before the event loop can run: with full motion the tab
        // must still be where it was, or it would jump.
        EXPECT_EQ(moved->x(), reduceMotion ? to : from);
        // The neighbour is checked too, since it has to move into the place that became free.
        EXPECT_TRUE(test::waitUntil([&] { return moved->x() == to && bar->tabView(ids[1])->x() == from; }));
        // Puts the tab back before its old neighbour, so the next pass starts from the same order
        // and places.
        appState.moveTab(ids[0], ids[1]);
        EXPECT_TRUE(test::waitUntil([&] { return moved->x() == from; }));
    }
}

TEST_F(MacTabBarViewTest, ADragThatEndsAnywhereElseUndimsTheTab)
{
    openTabs(2);
    const QStringList ids = order();
    struct Case {
        const char* name;
        bool escape;
    };
    // Both cases use the same bar, so the second also shows that a new drag can start after the
    // first was given up.
    for (const Case& c : {Case{"released outside the bar", false}, Case{"cancelled with Escape", true}}) {
        SCOPED_TRACE(c.name);
        MacTabBarTab* dragged = tab(0);
        startDrag(dragged);
        ASSERT_TRUE(bar->draggedTabId());
        // Well below the bar and over no tab, so neither the move nor the release has a target.
        const QPoint outside(bar->width() / 2, bar->height() + 200);
        mouse(dragged, QEvent::MouseMove, outside);
        if (c.escape) {
            // Escape comes while the button is still held, and no release follows: the key alone
            // has to end the drag.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dragged, &escape);
        } else {
            mouse(dragged, QEvent::MouseButtonRelease, outside, Qt::NoButton);
        }
        EXPECT_EQ(bar->draggedTabId(), std::nullopt);
        EXPECT_EQ(dragged->drawnOpacity(), 1.0);
        EXPECT_EQ(order(), ids);
    }
}

TEST_F(MacTabBarViewTest, TextDroppedFromElsewhereIsAcceptedAndChangesNothing)
{
    openTabs(2);
    const QStringList ids = order();
    QMimeData text;
    // Plain text that is no tab's id, as another program might offer it.
    text.setText(QStringLiteral("some words"));
    const QPoint at = centreOf(0);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &drop);
    // The drop is accepted, yet it neither moves a tab nor alters the text it carried.
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(order(), ids);
    EXPECT_EQ(text.text(), "some words");
}

TEST_F(MacTabBarViewTest, Screenshots)
{
    // Wide enough for three tabs at full width, so their titles show and bare bar is left at the
    // right end.
    host.resize(900, bar->height());
    bar->setGeometry(0, 0, 900, bar->height());
    appState.openTab(MacSection::write, QStringLiteral("doc-1"), QStringLiteral("Quarterly plan"), MacViewHint::default_);
    appState.openTab(MacSection::memories, QStringLiteral("mem-1"), QStringLiteral("Standup"), MacViewHint::default_);
    appState.setNavHistory({MacNavEntry(MacSection::home, std::nullopt), MacNavEntry(MacSection::write, QStringLiteral("doc-1"))});
    // The second of two entries, so the picture shows one history button enabled and the other
    // dimmed.
    appState.setNavHistoryIndex(1);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QImage image = test::takeScreenshot(*bar, dark ? QStringLiteral("tab-bar-dark") : QStringLiteral("tab-bar-light"));

        // An image exactly as large as the bar lets widget coordinates be used as pixel positions
        // below.
        ASSERT_EQ(image.size(), QSize(900, bar->height()));
        EXPECT_FALSE(test::isBlank(image));
        const QColor chrome = MacShellColors::chromeBackground().current();
        // Four pixels from the right edge at half height, past the last tab, where nothing but the
        // bar's background is drawn.
        EXPECT_EQ(test::hex(image.pixelColor(image.width() - 4, image.height() / 2)), test::hex(chrome))
            << "dark " << dark;
        int active = 0;
        for (int index = 0; index < appState.tabs().size(); ++index) {
            const MacTabBarTab* shown = tab(index);
            const QRect area(shown->mapTo(bar, QPoint()), shown->size());
            const QColor fill = shown->look().active ? MacShellColors::activeTabFill().current() : chrome;
            // Adds 1 for an active tab and 0 for another, to check at the end that exactly one is
            // drawn as active.
            active += shown->look().active;
            const std::string title = shown->shownTitle().toStdString();
            // The bottom row of the tab lies clear of the title and shows the plain fill. An
            // inactive tab has no fill of its own and must match the bar.
            EXPECT_EQ(test::hex(image.pixelColor(area.center().x(), area.bottom())), test::hex(fill)) << title;
            // Some pixels have to differ from the fill, or nothing was drawn on the tab.
            EXPECT_GT(test::pixelsUnlike(image, area, fill), 0) << title << " shows its title";
        }
        EXPECT_EQ(active, 1);
    }
}

} // namespace
} // namespace keldra
