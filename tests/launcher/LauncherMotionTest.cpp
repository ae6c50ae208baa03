/*
 * Checks the launcher's motion from the single curves up to the whole panel. The first tests cover
 * the animation table, named runs, the keyframe track, the row stagger and the picture of a
 * leaving widget; the fixture then drives a real panel through its modes, ending animations by
 * hand so that no test depends on their real duration. Many cases run twice, with and without
 * reduced motion, through a preference shared by the whole process, which therefore has to be put
 * back. The later tests use search views and a presenter of their own to check the remembered list
 * height and the card's opacity.
 */
#include "launcher/LauncherController.h"
#include "launcher/views/LauncherCreateView.h"
#include "launcher/views/LauncherHighlight.h"
#include "launcher/views/LauncherFilterRow.h"
#include "launcher/views/LauncherImportView.h"
#include "launcher/views/LauncherLeaving.h"
#include "launcher/views/LauncherModeMenuLayer.h"
#include "launcher/views/LauncherMotion.h"
#include "launcher/views/LauncherPanel.h"
#include "launcher/views/LauncherRowStagger.h"
#include "launcher/views/LauncherSearchRows.h"
#include "launcher/views/LauncherSearchView.h"
#include "core/Defaults.h"
#include "support/EndAnimations.h"
#include "support/RunTask.h"
#include "ui/ContrastPreference.h"
#include "ui/MotionPreference.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Counts running animations at any depth below root. Those that are stopped or paused but not yet
// deleted are left out, so zero means at rest and not that no animation object exists.
int runningAnimations(QObject& root)
{
    int running = 0;
    for (QAbstractAnimation* animation : root.findChildren<QAbstractAnimation*>())
        running += animation->state() == QAbstractAnimation::Running;
    return running;
}

TEST(LauncherMotionTest, EachAnimationHasItsReducedFormAndSpringsEndOnTheirTarget)
{
    const LauncherAnimation& reduced = LauncherMotion::reducedEase();
    const struct {
        const char* name;
        const LauncherAnimation& animation;
        // A null pointer means that the change has no animation when motion is reduced; run() then
        // makes it at once.
        const LauncherAnimation* whenReduced;
    } cases[] = {
        {"appear", LauncherMotion::appearSpring(), &reduced},
        {"disappear", LauncherMotion::disappearEase(), &reduced},
        {"switch", LauncherMotion::switchSpring(), &reduced},
        {"reduced", reduced, &reduced},
        {"selection", LauncherMotion::selectionSpring(), nullptr},
        {"list", LauncherMotion::listSpring(), nullptr},
        {"chrome", LauncherMotion::chromeSpring(), nullptr},
    };
    for (const auto& c : cases) {
        // Compares addresses, so each accessor has to return the same long-lived object at every
        // call and not a fresh copy.
        EXPECT_EQ(LauncherMotion::chosen(c.animation, false), &c.animation) << c.name;
        EXPECT_EQ(LauncherMotion::chosen(c.animation, true), c.whenReduced) << c.name;
        // The ends are compared exactly: a spring that merely came close to 1 would leave a widget
        // slightly off its target.
        EXPECT_EQ(c.animation.curve.valueForProgress(0), 0) << c.name;
        EXPECT_EQ(c.animation.curve.valueForProgress(1), 1) << c.name;
        EXPECT_GT(c.animation.milliseconds, 0) << c.name;
    }
    EXPECT_EQ(reduced.milliseconds, 150);
    EXPECT_EQ(LauncherMotion::disappearEase().milliseconds, 130);
    // The switch spring is damped at 0.62 and overshoots; the list spring at 0.85 barely.
    qreal highest = 0;
    for (int step = 0; step <= 100; ++step)
        highest = std::max(highest, LauncherMotion::switchSpring().curve.valueForProgress(step / 100.0));
    // A spring with a damping ratio of 0.62 peaks about 8 per cent past its target, so 1.05 is
    // exceeded even though the curve is only sampled in hundredths. At 0.85 the peak is under 1
    // per cent.
    EXPECT_GT(highest, 1.05);
    // Settled to a thousandth: the stiffer, better damped selection spring settles first.
    EXPECT_LT(LauncherMotion::selectionSpring().milliseconds, LauncherMotion::listSpring().milliseconds);
    EXPECT_LT(LauncherMotion::listSpring().milliseconds, LauncherMotion::switchSpring().milliseconds);
    EXPECT_LT(LauncherMotion::switchSpring().milliseconds, 700);
}

TEST(LauncherMotionTest, ARunEndsExactlyOnItsTargetAndANewerOneReplacesIt)
{
    QObject owner;
    std::vector<qreal> steps;
    // Owner and name together identify a run, so the same pair below replaces this one instead of
    // running beside it.
    LauncherMotion::run(owner, "move", &LauncherMotion::switchSpring(), [&](qreal p) { steps.push_back(p); });
    ASSERT_EQ(runningAnimations(owner), 1);
    // The newer change starts where the older left off; the older one never reaches its end.
    std::vector<qreal> newer;
    LauncherMotion::run(owner, "move", &LauncherMotion::listSpring(), [&](qreal p) { newer.push_back(p); });
    // The replaced animation is already gone from the owner, not merely stopped.
    EXPECT_EQ(owner.findChildren<QAbstractAnimation*>().size(), 1);
    endAnimations(owner);
    // The event loop may not have turned before the replacement, so the older run may have
    // reported no step at all; if it did, none may be the end.
    EXPECT_TRUE(steps.empty() || steps.back() < 1);
    ASSERT_FALSE(newer.empty());
    EXPECT_EQ(newer.back(), 1.0);

    // No animation: the change is made at once.
    std::vector<qreal> atOnce;
    LauncherMotion::run(owner, "move", nullptr, [&](qreal p) { atOnce.push_back(p); });
    // The callback runs exactly once, before run() returns, with the final value.
    EXPECT_EQ(atOnce, std::vector<qreal>{1.0});
    EXPECT_EQ(runningAnimations(owner), 0);
}

TEST(JellyFrameTest, TheTracksPassTheirKeyframesAndEndAtRest)
{
    // Each frame is width scale, height scale and opacity. A time before the start gives the first
    // keyframe and a time after the end gives the resting one, so callers need not clamp.
    const struct {
        int milliseconds;
        JellyFrame frame;
    } cases[] = {
        {-5, {0.8, 0.6, 0}},
        {0, {0.8, 0.6, 0}},
        {130, {1.04, 0.95, 1}},
        {250, {0.985, 1.03, 1}},
        {350, {1, 1, 1}},
        {2000, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        const JellyFrame frame = JellyFrame::at(c.milliseconds);
        EXPECT_NEAR(frame.x, c.frame.x, 1e-9) << c.milliseconds;
        EXPECT_NEAR(frame.y, c.frame.y, 1e-9) << c.milliseconds;
        EXPECT_NEAR(frame.opacity, c.frame.opacity, 1e-9) << c.milliseconds;
    }
    EXPECT_NEAR(JellyFrame::at(40).opacity, 0.5, 1e-9);
    // The width overshoots before the height does.
    EXPECT_GT(JellyFrame::at(130).x, 1);
    EXPECT_LT(JellyFrame::at(130).y, 1);
    // A default-made frame is the resting state, and the last one must equal it exactly and not
    // just within a tolerance.
    EXPECT_EQ(JellyFrame::at(JellyFrame::milliseconds), JellyFrame{});
}

TEST(LauncherRowStaggerTest, RowsStartOneAfterAnotherUpToTheNinth)
{
    const struct {
        int index;
        // The delay is 14 ms for each row, with the index held between 0 and 8: row 4 waits 56 ms,
        // row 8 waits 112 ms and row 11 no longer than that.
        int delay;
    } delays[] = {{-3, 0}, {0, 0}, {1, 14}, {4, 56}, {8, 112}, {9, 112}, {11, 112}};
    for (const auto& c : delays)
        EXPECT_EQ(LauncherRowStagger::delay(c.index), c.delay) << c.index;

    const struct {
        int since;
        int index;
        qreal opacity;
        // Distance in pixels from the resting place, falling from 6 to 0 as the row enters. Row 11
        // starts at 112 ms and is in place by 312 ms, which are the same 200 ms that row 0 has.
        qreal offset;
    } looks[] = {{0, 0, 0, 6}, {112, 11, 0, 6}, {200, 0, 1, 0}, {312, 11, 1, 0}, {5000, 3, 1, 0}};
    for (const auto& c : looks) {
        const LauncherRowStagger::Look look = LauncherRowStagger::lookAt(c.since, c.index);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity) << c.since << " " << c.index;
        EXPECT_DOUBLE_EQ(look.offset, c.offset) << c.since << " " << c.index;
    }
    const LauncherRowStagger::Look halfway = LauncherRowStagger::lookAt(100, 0);
    EXPECT_GT(halfway.opacity, 0.5);
    // Offset and opacity share one progress, so a row half faded in is also half way to its place.
    EXPECT_NEAR(halfway.offset, 6 * (1 - halfway.opacity), 1e-9);
}

TEST(LauncherRowStaggerTest, OnlyWhatAppearsWhileOpeningEntersAndNothingWithLessMotion)
{
    QObject owner;
    // Owned by the QObject above, which also makes its animations reachable for
    // endAnimations(owner).
    auto* stagger = new LauncherRowStagger(&owner);
    ASSERT_TRUE(stagger->isOpening());
    EXPECT_DOUBLE_EQ(stagger->look(QStringLiteral("a"), 0).opacity, 0);
    QWidget tile;
    stagger->enter(tile, QStringLiteral("b"), 1);
    // While the opening runs, a widget is faded through a graphics effect. The end of the opening
    // has to take it off again, as checked below.
    ASSERT_NE(tile.graphicsEffect(), nullptr);
    endAnimations(owner);
    EXPECT_FALSE(stagger->isOpening());
    EXPECT_DOUBLE_EQ(stagger->look(QStringLiteral("a"), 0).opacity, 1);
    EXPECT_EQ(tile.graphicsEffect(), nullptr);
    // After the opening an element is in place at once.
    QWidget late;
    stagger->enter(late, QStringLiteral("c"), 0);
    EXPECT_EQ(late.graphicsEffect(), nullptr);
    const LauncherRowStagger::Look look = stagger->look(QStringLiteral("d"), 0);
    EXPECT_DOUBLE_EQ(look.opacity, 1);
    EXPECT_DOUBLE_EQ(look.offset, 0);

    MotionPreference::shared().setOverride(true);
    // The preference is read on construction: the override is withdrawn on the next line and the
    // stagger still counts as not opening. As a local it is destroyed before its parent, which
    // then no longer lists it as a child to delete.
    LauncherRowStagger still(&owner);
    MotionPreference::shared().setOverride(std::nullopt);
    EXPECT_FALSE(still.isOpening());
    EXPECT_DOUBLE_EQ(still.look(QStringLiteral("a"), 0).opacity, 1);
    QWidget row;
    still.enter(row, QStringLiteral("a"), 0);
    EXPECT_EQ(row.graphicsEffect(), nullptr);
}

// What leaves is pictured over nothing, so its picture fades over the card and not over a
// painted background; a child's own fill is kept.
TEST(LauncherLeavingTest, APictureIsClearWhereTheWidgetDrawsNothing)
{
    QWidget window;
    window.resize(60, 40);
    QWidget bar(&window);
    // The bar itself paints nothing, so (2, 2) must be transparent. The chip covers 20..39 by
    // 10..29, which puts (30, 20) inside its red fill.
    bar.setGeometry(0, 0, 60, 40);
    QWidget chip(&bar);
    chip.setGeometry(20, 10, 20, 20);
    chip.setAutoFillBackground(true);
    QPalette fill = chip.palette();
    fill.setColor(QPalette::Window, Qt::red);
    chip.setPalette(fill);
    window.show();
    const QImage picture = LauncherLeaving::pictureOf(bar).toImage();
    EXPECT_EQ(picture.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(30, 20), QColor(Qt::red));
}

// Twelve threads named "Planning 0" to "Planning 11": enough for rows beyond the stagger's longest
// delay, and with names that let a longer query shorten the list.
MacBrowseCatalog motionCatalog()
{
    MacBrowseCatalog catalog;
    for (int i = 0; i < 12; ++i)
        catalog.items.emplace_back(MacSearchResult::Kind::thread, QStringLiteral("t%1").arg(i), QStringLiteral("Planning %1").arg(i),
                                   QString(), QString(), Timestamp{});
    return catalog;
}

// Holds a controller and a real panel presenter. The step that orders the panel out after closing
// is kept in a list instead of run on a timer, so a test decides when it happens.
class LauncherMotionPanelTest : public ::testing::Test {
protected:
    LauncherMotionPanelTest()
    {
        launcher.isSignedIn = [] { return true; };
        // Filled before the first showing, so the search view opens with its catalogue ready.
        launcher.searchCatalogCache = std::make_shared<const MacBrowseCatalog>(motionCatalog());
        launcher.presenter = &presenter;
    }
    // The preference is shared by the process. Resetting it here also covers a test that stops
    // early at a failed ASSERT.
    ~LauncherMotionPanelTest() override { MotionPreference::shared().setOverride(std::nullopt); }

    // Each test presents a mode before it first asks for the panel.
    LauncherPanel& panel() { return *presenter.panel(); }
    QGraphicsEffect* cardEffect() { return panel().card()->graphicsEffect(); }
    // Search, shown and at rest, with or without less motion.
    LauncherSearchView* searchAtRest(bool reduceMotion)
    {
        MotionPreference::shared().setOverride(reduceMotion);
        launcher.present(LauncherMode::search);
        endAnimations(panel());
        // Null if the content is another view, which callers assert before they go on.
        return qobject_cast<LauncherSearchView*>(panel().content());
    }
    void close()
    {
        // Does nothing when Escape has closed the launcher already; the steps kept from that
        // closing still run below.
        launcher.dismiss(LauncherDismissReason::cancel);
        for (auto& step : orderOuts)
            step();
        orderOuts.clear();
    }

    // The launcher is declared first because the presenter is built with it, and orderOuts comes
    // before the callback that fills it, so both outlive the presenter.
    LauncherController launcher;
    std::vector<std::function<void()>> orderOuts;
    LauncherPanelPresenter presenter{launcher, LauncherServices{},
                                     [this](std::chrono::milliseconds, QObject*, std::function<void()> step) {
                                         orderOuts.push_back(std::move(step));
                                     }};
};

// The card enters, switches mode and leaves; each change ends at its resting state, and the keys
// act at once while the motion runs.
TEST_F(LauncherMotionPanelTest, EveryChangeEndsAtRestAndKeysNeverWaitForIt)
{
    for (const bool reduce : {false, true}) {
        MotionPreference::shared().setOverride(reduce);
        launcher.present(LauncherMode::search);
        ASSERT_NE(cardEffect(), nullptr) << reduce;
        auto* search = qobject_cast<LauncherSearchView*>(panel().content());
        ASSERT_NE(search, nullptr);
        // Rows that appear as the launcher opens wait their turn, unless motion is reduced.
        EXPECT_EQ(search->stagger().isOpening(), !reduce);
        // Row 9 waits the full 112 ms, so it is still invisible directly after the showing. With
        // reduced motion there is no wait and it is fully there.
        const LauncherRowStagger::Look tenth = search->stagger().look(QStringLiteral("t9"), 9);
        EXPECT_DOUBLE_EQ(tenth.opacity, reduce ? 1 : 0);
        // Typing during the entrance is handled now.
        QTest::keyClicks(search->field(), QStringLiteral("planning 1"));
        EXPECT_EQ(search->model().query(), QStringLiteral("planning 1"));

        QWidget* area = search->findChild<QWidget*>(QStringLiteral("launcher-search-area"));
        // The typed query can change the results on a later turn of the event loop and start new
        // animations, so they are ended at each poll until the area has its final height and
        // nothing runs.
        ASSERT_TRUE(waitUntil([&] {
            endAnimations(panel());
            return area->height() == search->resultsHeight() && runningAnimations(panel()) == 0;
        }));
        EXPECT_EQ(cardEffect(), nullptr) << reduce;
        EXPECT_FALSE(search->stagger().isOpening());
        // The list fills the area it was given.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(search->list()->height(), area->height());
        const int settledHeight = panel().card()->height();
        // The card takes the height its content asks for, up to a limit of 560.
        EXPECT_EQ(settledHeight, std::min(560, panel().content()->sizeHint().height()));

        // Another mode replaces the view at once and fades it in over the old one's picture, which
        // fades out under it and takes nothing.
        launcher.present(LauncherMode::importFile);
        auto* import = qobject_cast<LauncherImportView*>(panel().content());
        ASSERT_NE(import, nullptr);
        EXPECT_NE(import->graphicsEffect(), nullptr);
        // Direct children only, since a view inside the card can hold leaving pictures of its own.
        // The QPointer turns null when the picture is deleted, which is what the later check
        // reads.
        QPointer<LauncherLeaving> replaced = panel().card()->findChild<LauncherLeaving*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(replaced, nullptr);
        const QObjectList stack = panel().card()->children();
        // A widget's children are listed from bottom to top, so the lower index means that the old
        // picture lies under the new view.
        EXPECT_LT(stack.indexOf(replaced.data()), stack.indexOf(import));
        EXPECT_TRUE(replaced->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::keyClick(import->field(), Qt::Key_Down);
        EXPECT_EQ(import->selectedIndex(), 1);
        endAnimations(panel());
        // deleteLater() takes effect only when this event is delivered, and no event loop has
        // turned since the fade ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(import->graphicsEffect(), nullptr);
        EXPECT_TRUE(replaced.isNull());

        // Escape closes now; the card fades while the panel waits to be ordered out.
        QTest::keyClick(import->field(), Qt::Key_Escape);
        EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
        ASSERT_NE(cardEffect(), nullptr);
        endAnimations(panel());
        // The effect stays after the fade has ended. Without it the card would be drawn at full
        // strength in a panel that is still on the screen.
        ASSERT_NE(cardEffect(), nullptr);
        close();
        EXPECT_FALSE(panel().isVisible());
        EXPECT_EQ(cardEffect(), nullptr);
    }
}

TEST_F(LauncherMotionPanelTest, TheCreateStagesAndTheListsHeightsSettleWhereTheyBelong)
{
    launcher.present(LauncherMode::create);
    auto* create = qobject_cast<LauncherCreateView*>(panel().content());
    ASSERT_NE(create, nullptr);
    endAnimations(panel());
    // Height with all tiles, used as the reference that every way back has to reach again.
    const int allTiles = panel().card()->height();

    // Filtering to fewer tiles shrinks the card through the list spring, to the new height.
    create->field()->setText(QStringLiteral("note"));
    // Checked before any time passes, so the change of height has to start with the change of
    // text.
    EXPECT_GT(runningAnimations(panel()), 0);
    endAnimations(panel());
    EXPECT_LT(panel().card()->height(), allTiles);
    EXPECT_EQ(panel().card()->height(), create->sizeHint().height());
    create->field()->clear();
    endAnimations(panel());
    EXPECT_EQ(panel().card()->height(), allTiles);

    // The task stage fades in; going back fades the tiles in.
    create->open(LauncherCreateItem::make({}).back());
    ASSERT_TRUE(create->stage());
    QWidget* task = create->findChild<QWidget*>(QStringLiteral("launcher-create-task"));
    ASSERT_NE(task, nullptr);
    EXPECT_NE(task->graphicsEffect(), nullptr);
    endAnimations(panel());
    EXPECT_EQ(task->graphicsEffect(), nullptr);
    create->backToTiles();
    endAnimations(panel());
    EXPECT_EQ(runningAnimations(panel()), 0);
    EXPECT_EQ(panel().card()->height(), allTiles);

    // With less motion the stage changes by a short fade and the list at once.
    MotionPreference::shared().setOverride(true);
    create->field()->setText(QStringLiteral("note"));
    // No animation is ended first: the list spring has no reduced form, so the height must be
    // right as soon as the text is set.
    EXPECT_EQ(panel().card()->height(), create->sizeHint().height());
    create->open(LauncherCreateItem::make({}).back());
    // Found by object name on the stage itself, so renaming the animation or moving it to another
    // parent breaks this lookup.
    QAbstractAnimation* fade = task->findChild<QAbstractAnimation*>(QStringLiteral("launcher-fade"));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->totalDuration(), LauncherMotion::reducedMilliseconds);
}

// The menu's card grows from 0.96 at its top-leading corner as it fades in, and shrinks back the
// same way as a picture when it closes; keys act on it from its first frame.
TEST_F(LauncherMotionPanelTest, TheModeMenuGrowsFromItsCornerAndLeavesAsAPicture)
{
    const QPointF corner(LauncherModeMenuLayer::cardCorner);
    const qreal fullWidth = LauncherModeMenuLayer::cardWidth;
    const qreal closedWidth = fullWidth * LauncherModeMenuLayer::closedScale;
    for (const bool reduce : {false, true}) {
        LauncherSearchView* search = searchAtRest(reduce);
        ASSERT_NE(search, nullptr);
        LauncherModeMenuLayer* menu = search->modeMenu();
        panel().findChild<QToolButton*>(QStringLiteral("launcher-mode-button"))->click();
        ASSERT_TRUE(menu->isOpen());
        // No time has passed since the click, so the card must stand at its closed scale and fully
        // transparent. An open one here would flash before it grows.
        EXPECT_EQ(menu->shownCard().topLeft(), corner);
        EXPECT_DOUBLE_EQ(menu->shownCard().width(), closedWidth);
        EXPECT_DOUBLE_EQ(menu->shownOpacity(), 0);
        auto* growth = menu->findChild<QAbstractAnimation*>(QStringLiteral("launcher-menu-motion"));
        ASSERT_NE(growth, nullptr);
        const int duration = reduce ? LauncherMotion::reducedMilliseconds : LauncherMotion::switchSpring().milliseconds;
        // Both passes animate the menu, and only the duration and curve differ.
        EXPECT_EQ(growth->totalDuration(), duration);
        // Part way in (the spring early, before it passes its target): between closed and open, from the corner.
        growth->setCurrentTime(reduce ? duration / 2 : duration / 12);
        EXPECT_EQ(menu->shownCard().topLeft(), corner);
        EXPECT_GT(menu->shownCard().width(), closedWidth);
        EXPECT_LT(menu->shownCard().width(), fullWidth);
        EXPECT_GT(menu->shownOpacity(), 0);
        EXPECT_LT(menu->shownOpacity(), 1);
        if (reduce) {
            // The reduced curve is at one half after half its time, which puts the scale midway
            // between 0.96 and 1.
            EXPECT_NEAR(menu->shownCard().width(), fullWidth * 0.98, 1e-9);
        }
        endAnimations(panel());
        // The height is taken from the card itself, so this fixes the corner and the width only.
        EXPECT_EQ(menu->shownCard(), QRectF(corner, QSizeF(fullWidth, menu->shownCard().height())));
        EXPECT_DOUBLE_EQ(menu->shownOpacity(), 1);

        // Escape closes now: the rows are hidden at once, and their picture shrinks back to the corner.
        QTest::keyClick(panel().focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(menu->isOpen());
        EXPECT_EQ(panel().focusWidget(), search->field());
        EXPECT_FALSE(menu->findChild<QAbstractButton*>(QStringLiteral("launcher-mode-create"))->isVisible());
        QPointer<LauncherLeaving> leaving = search->findChild<LauncherLeaving*>();
        ASSERT_NE(leaving, nullptr);
        EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The picture is only for the eye, so assistive technology must not find a second copy of
        // the menu.
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(leaving)->state().invisible);
        auto* shrinking = leaving->findChild<QAbstractAnimation*>();
        ASSERT_NE(shrinking, nullptr);
        shrinking->setCurrentTime(reduce ? duration / 2 : duration / 12);
        // While the menu closes, shownCard() and shownOpacity() follow the shrinking picture,
        // although isOpen() is already false.
        EXPECT_EQ(menu->shownCard().topLeft(), corner);
        EXPECT_LT(menu->shownCard().width(), fullWidth);
        EXPECT_GT(menu->shownCard().width(), closedWidth);
        EXPECT_GT(menu->shownOpacity(), 0);
        EXPECT_LT(menu->shownOpacity(), 1);
        endAnimations(panel());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(leaving.isNull());
        // Once the picture is deleted there is no card left to report.
        EXPECT_TRUE(menu->shownCard().isEmpty());
        close();
    }
}

// A bar that goes fades out in its room while the room closes; it takes no click, keys act at
// once, and at its end it is gone. With less motion it goes at once.
TEST_F(LauncherMotionPanelTest, ALeavingBarTakesNoClickAndIsGoneAtItsEnd)
{
    for (const bool reduce : {false, true}) {
        LauncherSearchView* search = searchAtRest(reduce);
        ASSERT_NE(search, nullptr);
        auto* filters = search->findChild<LauncherFilterRow*>();
        // The memories scope has the filter row and the threads scope has not, so switching
        // between them makes the bar come and go.
        search->model().setScope(MacSearchScope::memories);
        ASSERT_FALSE(filters->isHidden());
        endAnimations(panel());
        // The layout has to be carried out before the bar's place is read, or the comparison below
        // would use an outdated rectangle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect room = filters->geometry();

        search->model().setScope(MacSearchScope::threads);
        EXPECT_TRUE(filters->isHidden());
        QPointer<LauncherLeaving> leaving = search->findChild<LauncherLeaving*>();
        if (reduce) {
            // The room closes at once with reduced motion, so there is no picture and the
            // remaining checks do not apply.
            EXPECT_EQ(leaving, nullptr);
            close();
            continue;
        }
        ASSERT_NE(leaving, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The picture takes over exactly the place of the hidden bar, so nothing below it jumps
        // when the fade begins.
        EXPECT_EQ(leaving->geometry(), room);
        EXPECT_EQ(leaving->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(leaving)->state().invisible);
        // A press where it fades reaches what is under it (the card), which keeps the launcher open.
        const QPoint at = leaving->mapTo(&panel(), leaving->rect().center());
        EXPECT_NE(panel().childAt(at), leaving.data());
        // Sent to the window and not to a widget, so Qt itself finds the receiver and the
        // picture's transparency to the mouse is really used.
        QTest::mouseClick(panel().windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(launcher.mode(), LauncherMode::search);
        QTest::keyClick(search->field(), Qt::Key_Down);
        EXPECT_EQ(search->selection(), 1);
        // Part way, its room is closing.
        auto* fading = leaving->findChild<QAbstractAnimation*>();
        ASSERT_NE(fading, nullptr);
        // A quarter of the way the room is already lower but the picture still visible, so fading
        // and closing run together.
        fading->setCurrentTime(fading->totalDuration() / 4);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_LT(leaving->height(), room.height());
        EXPECT_GT(leaving->opacity(), 0);
        endAnimations(panel());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(leaving.isNull());
        EXPECT_EQ(panel().card()->height(), std::min(560, panel().content()->sizeHint().height()));
        // Closed while the replaced mode fades, the next showing finds nothing on its way out.
        launcher.present(LauncherMode::importFile);
        leaving = panel().card()->findChild<LauncherLeaving*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(leaving, nullptr);
        close();
        // No deferred deletions are delivered here: the picture must be gone when the dismissal
        // and the kept order-out step have run.
        EXPECT_TRUE(leaving.isNull());
    }
}

} // namespace

namespace {

// The results area keeps the height of the recents list for the next view that opens before its
// catalogue is read; only the recents list (ready, empty query, All) writes it.
TEST(LauncherSearchHeight, TheRecentsHeightOutlivesTheViewUntilSignOut)
{
    LauncherController launcher;
    {
        LauncherSearchView first(launcher, LauncherServices{});
        EXPECT_FALSE(first.catalogReady());
        // The height used when there is neither a catalogue nor a remembered height.
        EXPECT_EQ(first.resultsHeight(), 286);
    }
    launcher.searchCatalogCache = std::make_shared<const MacBrowseCatalog>(motionCatalog());
    int recents = 0;
    {
        // The view stands alone without a panel, so the controller is the only thing that carries
        // the height from one view to the next.
        LauncherSearchView ready(launcher, LauncherServices{});
        ASSERT_TRUE(ready.catalogReady());
        recents = ready.resultsHeight();
        ASSERT_GT(recents, 0);
        // Another scope's list, or a query's, is not the recents list.
        ready.model().setScope(MacSearchScope::threads);
        ready.field()->setText(QStringLiteral("planning 11"));
        ASSERT_TRUE(waitUntil([&] { return ready.resultsHeight() < recents; }));
        ready.field()->clear();
        QCoreApplication::processEvents();
        // The view also opened on the recents list, so this shows that neither its construction
        // nor a cleared query in another scope has stored a height.
        EXPECT_FALSE(launcher.lastRecentsListHeight.has_value());
        ready.model().setScope(MacSearchScope::all);
        ready.field()->setText(QStringLiteral("planning 11"));
        ASSERT_TRUE(waitUntil([&] { return ready.resultsHeight() < recents; }));
        // Now the scope is All but a query is set, which is still not enough to store the height.
        EXPECT_FALSE(launcher.lastRecentsListHeight.has_value());
        ready.field()->setText(QString());
        ASSERT_TRUE(waitUntil([&] { return ready.resultsHeight() == recents; }));
        // The stored value equals the height first measured, so the shorter lists in between have
        // left no trace.
        EXPECT_EQ(launcher.lastRecentsListHeight, recents);
    }
    launcher.searchCatalogCache.reset();
    // Neither 286 nor a measured height, so the view below can only have it from the controller.
    // The catalogue is dropped first because a ready view would size itself by its list.
    launcher.lastRecentsListHeight = 200;
    {
        LauncherSearchView waiting(launcher, LauncherServices{});
        EXPECT_EQ(waiting.resultsHeight(), 200);
    }
    // The launcher was never presented here, yet the sign-out still clears the height.
    launcher.dismiss(LauncherDismissReason::signedOut);
    LauncherSearchView afterSignOut(launcher, LauncherServices{});
    EXPECT_EQ(afterSignOut.resultsHeight(), 286);
}

} // namespace

namespace {

// Less transparency (the program's own default) or more contrast (the desktop's) make the card solid.
TEST(LauncherCardSurface, TheCardIsSolidWhenAskedAndFollowsTheContrast)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    LauncherController launcher;
    launcher.isSignedIn = [] { return true; };
    LauncherServices services;
    services.defaults = &defaults;
    // The order-out step is dropped, so closing leaves nothing behind that could run later.
    LauncherPanelPresenter presenter(launcher, services, [](std::chrono::milliseconds, QObject*, std::function<void()>) {});
    launcher.presenter = &presenter;
    launcher.present(LauncherMode::search);
    EXPECT_DOUBLE_EQ(presenter.panel()->surfaceOpacity(), 0.9);

    // Applied to a panel that is already open, so the change has to reach it without a new
    // showing.
    ContrastPreference::shared().setAppearanceContrast(true);
    EXPECT_DOUBLE_EQ(presenter.panel()->surfaceOpacity(), 1.0);
    // The first source is withdrawn before the second is set, so each is shown to be enough alone.
    ContrastPreference::shared().setAppearanceContrast(std::nullopt);
    ContrastPreference::shared().setHighContrast(true);
    EXPECT_DOUBLE_EQ(presenter.panel()->surfaceOpacity(), 1.0);
    ContrastPreference::shared().setHighContrast(false);
    EXPECT_DOUBLE_EQ(presenter.panel()->surfaceOpacity(), 0.9);

    // Read at each showing.
    defaults.setBool(QString::fromLatin1(LauncherPanel::reduceTransparencyKey), true);
    launcher.dismiss(LauncherDismissReason::cancel);
    launcher.present(LauncherMode::search);
    // High contrast is off at this point, so the solid card comes from the stored default.
    EXPECT_DOUBLE_EQ(presenter.panel()->surfaceOpacity(), 1.0);
    // This preference is shared by the process too; clearing the override keeps it out of later
    // tests.
    ContrastPreference::shared().setHighContrast(std::nullopt);
}

} // namespace

namespace {

// The selection's wash slides from the row or chip it leaves to the one chosen, ending exactly on
// it; with less motion, and for Tab, it moves at once.
TEST_F(LauncherMotionPanelTest, TheSelectionAndTheScopeSlideToWhereTheyWereChosen)
{
    for (const bool reduce : {false, true}) {
        LauncherSearchView* search = searchAtRest(reduce);
        ASSERT_NE(search, nullptr);
        auto* rows = qobject_cast<LauncherSearchRows*>(search->list()->model());
        // The selection counts selectable rows only, while the list's model counts lines, so an
        // index has to be translated before positions are compared.
        const int first = rows->lineOfSelectable(0);
        const int second = rows->lineOfSelectable(1);
        ASSERT_GE(second, 0);
        QTest::keyClick(search->field(), Qt::Key_Down);
        EXPECT_EQ(search->selection(), 1);
        // Read before any time passes: with motion the highlight still stands at the old row, with
        // reduced motion it is already at the new one, though the selection has changed in both.
        EXPECT_EQ(rows->highlight()->first, rows->lineTop(reduce ? second : first)) << reduce;
        endAnimations(panel());
        EXPECT_EQ(rows->highlight()->first, rows->lineTop(second));

        auto* wash = panel().content()->findChild<LauncherHighlight*>();
        ASSERT_NE(wash, nullptr);
        auto* memories = panel().findChild<QPushButton*>(QStringLiteral("launcher-scope-memories"));
        ASSERT_NE(memories, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect all = wash->geometry();
        memories->click();
        EXPECT_EQ(wash->target(), memories);
        // The slide starts where the wash was.
        EXPECT_EQ(wash->geometry(), all);
        endAnimations(panel());
        // A widget's geometry is given in its parent's coordinates, so the button's corner is
        // mapped into the search view before the two are compared.
        EXPECT_EQ(wash->geometry(), QRect(memories->mapTo(search, QPoint()), memories->size()));
        QTest::keyClick(search->field(), Qt::Key_Tab);
        auto* chats = panel().findChild<QPushButton*>(QStringLiteral("launcher-scope-chats"));
        EXPECT_EQ(wash->target(), chats);
        // Holds in both passes, since a change of scope by Tab is not animated even with full
        // motion.
        EXPECT_EQ(runningAnimations(*wash), 0);
        EXPECT_EQ(wash->geometry(), QRect(chats->mapTo(search, QPoint()), chats->size()));

        launcher.present(LauncherMode::importFile);
        auto* import = qobject_cast<LauncherImportView*>(panel().content());
        ASSERT_NE(import, nullptr);
        endAnimations(panel());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* rowWash = import->findChild<LauncherHighlight*>();
        auto* notes = import->findChild<QAbstractButton*>(QStringLiteral("launcher-import-notes"));
        const QRect onFirst = rowWash->geometry();
        QTest::keyClick(import->field(), Qt::Key_Down);
        EXPECT_TRUE(notes->isChecked());
        // The row is checked at once in both passes; only the wash behind it takes time, and just
        // one animation may move it.
        EXPECT_EQ(runningAnimations(*rowWash), reduce ? 0 : 1);
        if (!reduce) {
            EXPECT_EQ(rowWash->geometry(), onFirst);
        }
        endAnimations(panel());
        // Mapped to the wash's own parent, which need not be the import view itself.
        EXPECT_EQ(rowWash->geometry(), QRect(notes->mapTo(rowWash->parentWidget(), QPoint()), notes->size()));
        close();
    }
}

} // namespace
