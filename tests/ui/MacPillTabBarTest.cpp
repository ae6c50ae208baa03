/*
 * Tests a tab bar template through a three-value enum, with one function giving each tab's text
 * and another its optional symbol. Clicks travel from a pill button to the callback given to the
 * bar, and the selection changes when the owner calls setSelection. The fixture's bars just record
 * what was picked, which shows that a click alone changes nothing; the animation test answers from
 * inside the callback instead, because that is what makes the move ease. Other tests cover the
 * switch between labelled and compact pills, screen reader actions and the exact pixels of the
 * shadow.
 */
#include "support/MotionOverride.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/MacPillTabBar.h"
#include "ui/Motion.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

enum class DetailTab { summary, transcript, notes };

// The switch has no default, so a compiler can warn when a new tab lacks a text; the return after
// it covers values outside the enum.
QString label(const DetailTab& tab)
{
    switch (tab) {
    case DetailTab::summary:
        return "Summary";
    case DetailTab::transcript:
        return "Transcript";
    case DetailTab::notes:
        return "Notes";
    }
    return {};
}

// Notes has no symbol on purpose: it is the case of a pill that must keep its text when the bar
// turns compact.
std::optional<QString> icon(const DetailTab& tab)
{
    return tab == DetailTab::notes ? std::nullopt : std::optional<QString>(tab == DetailTab::summary ? "sparkles" : "text.bubble");
}

class PillTabBarTest : public ::testing::Test {
protected:
    // The callback captures the fixture, so a bar must not outlive the test; the bars are locals
    // of the test bodies or belong to a page that is.
    std::unique_ptr<MacPillTabBar<DetailTab>> bar(DetailTab selection, std::vector<DetailTab> tabs = {DetailTab::summary, DetailTab::transcript, DetailTab::notes})
    {
        return std::make_unique<MacPillTabBar<DetailTab>>(std::move(tabs), selection, label, icon,
            [this](const DetailTab& tab) { picked_.push_back(tab); });
    }

    // Picks in the order they were reported, including repeated picks of the selected tab.
    std::vector<DetailTab> picked_;
};

TEST_F(PillTabBarTest, WithRoomEveryPillShowsItsTextAndNoTooltip)
{
    auto tabs = bar(DetailTab::transcript);
    // Shown before the resize, because Qt holds back a hidden widget's resize event until it is
    // shown.
    tabs->show();
    tabs->resize(tabs->sizeHint());
    EXPECT_FALSE(tabs->isCompact());
    // The index counts from zero in the order the tabs were given, so transcript is 1.
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    for (std::size_t i = 0; i < tabs->pillCount(); ++i) {
        EXPECT_TRUE(tabs->pillButton(i)->toolTip().isEmpty());
        EXPECT_EQ(tabs->pillButton(i)->isChecked(), i == 1);
    }
    EXPECT_EQ(tabs->pillButton(0)->accessibleName(), "Summary");
}

TEST_F(PillTabBarTest, WhenShortOfRoomSymbolsStandAloneWithTheTextAsTooltip)
{
    auto tabs = bar(DetailTab::summary);
    tabs->show();
    // labelledWidth is the threshold: at exactly that width the texts fit, and one point less
    // turns the bar compact.
    tabs->resize(tabs->labelledWidth() - 1, tabs->sizeHint().height());
    EXPECT_TRUE(tabs->isCompact());
    EXPECT_EQ(tabs->pillButton(0)->toolTip(), "Summary");
    EXPECT_EQ(tabs->pillButton(2)->toolTip(), "Notes");
    EXPECT_LT(tabs->compactWidth(), tabs->labelledWidth());
    EXPECT_GT(tabs->pillButton(2)->width(), tabs->pillButton(0)->width()); // "Notes" keeps its text
    // Narrower than even the symbols need: the bar stays compact and has no further form to fall
    // back on.
    tabs->resize(10, tabs->sizeHint().height());
    EXPECT_TRUE(tabs->isCompact());
}

TEST_F(PillTabBarTest, ClicksReportTheTabAndTheOwnerSetsTheSelection)
{
    auto tabs = bar(DetailTab::summary);
    tabs->resize(tabs->sizeHint());
    // Summary is already selected, yet the click is reported too; the bar does not filter repeated
    // picks.
    tabs->pillButton(0)->click();
    tabs->pillButton(2)->click();
    EXPECT_EQ(picked_, (std::vector<DetailTab>{DetailTab::summary, DetailTab::notes}));
    EXPECT_TRUE(tabs->pillButton(0)->isChecked()); // unchanged until the owner says
    tabs->setSelection(DetailTab::notes);
    EXPECT_FALSE(tabs->pillButton(0)->isChecked());
    EXPECT_TRUE(tabs->pillButton(2)->isChecked());
}

// The owner's answer to a click moves the raise ease-in-out over 0.15 s; a selection set at any
// other time, or with less motion, shows at once.
TEST_F(PillTabBarTest, TheSelectionGivenBackForAClickEasesOver)
{
    test::MotionOverride motionSetting(false);
    // Captured by reference, since the callback is made before the bar exists; it is set before
    // the first click.
    MacPillTabBar<DetailTab>* tabs = nullptr;
    auto owned = std::make_unique<MacPillTabBar<DetailTab>>(std::vector{DetailTab::summary, DetailTab::transcript, DetailTab::notes},
        DetailTab::summary, label, icon, [&tabs](const DetailTab& tab) { tabs->setSelection(tab); });
    tabs = owned.get();
    tabs->pillButton(2)->click();
    // The checked state moves at once inside the click. What eases is the raise, the drawn part of
    // the selection.
    EXPECT_TRUE(tabs->pillButton(2)->isChecked());
    auto* run = tabs->findChild<QVariantAnimation*>(QStringLiteral("motion:selection"));
    ASSERT_NE(run, nullptr) << "the pills move";
    EXPECT_EQ(run->duration(), 150);
    EXPECT_EQ(run->easingCurve(), Easing::easeInOut());
    EXPECT_EQ(tabs->pillRaise(0), 1) << "the raise starts where it was";
    // Half of 150 ms. The raise should be near one half, and the wide bounds ask merely that it is
    // clearly between the two ends.
    run->setCurrentTime(75);
    EXPECT_GT(tabs->pillRaise(2), 0.2);
    EXPECT_LT(tabs->pillRaise(2), 0.8);
    // Setting the time to the full duration ends the run, so the raises are exactly 1 and 0
    // without waiting on the clock.
    run->setCurrentTime(150);
    EXPECT_EQ(tabs->pillRaise(2), 1);
    EXPECT_EQ(tabs->pillRaise(0), 0);

    tabs->setSelection(DetailTab::transcript);
    EXPECT_FALSE(motion::running(tabs, "selection")) << "outside a click the owner's selection shows at once";
    EXPECT_EQ(tabs->pillRaise(1), 1);
    motionSetting.set(true);
    tabs->pillButton(0)->click();
    EXPECT_FALSE(motion::running(tabs, "selection"));
    EXPECT_EQ(tabs->pillRaise(0), 1);
    EXPECT_EQ(tabs->pillRaise(1), 0);
}

// A screen reader toggles a pill rather than clicking it: that reports the tab as a click does,
// and the selection stays the owner's.
TEST_F(PillTabBarTest, AScreenReadersToggleReportsTheTabAndLeavesTheSelection)
{
    auto tabs = bar(DetailTab::summary);
    // Pill 2 is unselected and pill 0 selected, so a toggle is tried in both directions; neither
    // may check or uncheck a pill by itself.
    for (const std::size_t pill : {std::size_t(2), std::size_t(0)}) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(tabs->pillButton(pill));
        ASSERT_TRUE(button && button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
    EXPECT_EQ(picked_, (std::vector<DetailTab>{DetailTab::notes, DetailTab::summary}));
    EXPECT_TRUE(tabs->pillButton(0)->isChecked());
    EXPECT_FALSE(tabs->pillButton(2)->isChecked());
}

TEST_F(PillTabBarTest, ASelectionOutsideTheTabsMarksNoneAndNoTabsLeaveAnEmptyTrack)
{
    auto tabs = bar(DetailTab::notes, {DetailTab::summary, DetailTab::transcript});
    // selectedIndex is an optional, empty here because notes is not among the tabs.
    EXPECT_FALSE(tabs->selectedIndex());
    auto empty = bar(DetailTab::notes, {});
    EXPECT_EQ(empty->sizeHint(), QSize(8, 8));
    // Under the Maximum policy the size hint is the upper limit: a layout may squeeze the bar,
    // which is how it gets to its compact form, but does not stretch it.
    EXPECT_EQ(empty->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
}

// Where the selected pill's shadow falls on the track, in the light appearance: black at 6 %
// blurred over 2 points and 1 point down, below the pill's capsule and faintly beside it, in the
// track around the pill as well as within the pill's own rectangle.
TEST_F(PillTabBarTest, TheSelectedPillCastsASoftShadowOnePointDown)
{
    Appearance::shared().setOverride(false);
    auto tabs = bar(DetailTab::transcript);
    tabs->resize(tabs->sizeHint());
    tabs->show();
    // Dropping the alpha channel leaves plain colours to compare. The probes below are in widget
    // points, so they match image pixels at a device pixel ratio of 1.
    const QImage shown = tabs->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // QRect::bottom() is the last row inside the rectangle. A pill at top 4 and 28 high has bottom
    // 31, so its capsule ends on row 30 and the two shadow probes read rows 31 and 32.
    const QRect pill = tabs->pillButton(1)->geometry();
    // The capsule leaves the pill's last row to its shadow.
    const int capsuleBottom = pill.bottom() - 1;
    const int middle = pill.center().x();
    // One pixel to read, with a name for the failure message and the colour it must have.
    struct Probe {
        const char* where;
        QPoint at;
        QColor colour;
    };
    const Probe probes[] = {
        {"the track between the pills", {pill.left() - 2, 1}, QColor(0xF5, 0xF0, 0xEC)},
        {"the pill", {middle, pill.top() + 3}, Qt::white},
        {"the row under the capsule", {middle, capsuleBottom + 1}, QColor(0xE8, 0xE3, 0xDF)},
        {"the row under the pill", {middle, capsuleBottom + 2}, QColor(0xF4, 0xEF, 0xEB)},
        {"beside the capsule", {pill.left() - 1, pill.center().y()}, QColor(0xF4, 0xEF, 0xEB)},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.where);
        // The match is exact, so a change to the track colour or to the shadow's strength, blur or
        // offset calls for new values in the table.
        EXPECT_EQ(test::hex(shown.pixelColor(probe.at)), test::hex(probe.colour));
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(PillTabBarTest, Screenshots)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        auto wide = bar(DetailTab::transcript);
        auto narrow = bar(DetailTab::summary);
        // Fixed at the compact width, this bar shows its symbols while the one above it has room
        // for its texts.
        narrow->setFixedWidth(narrow->compactWidth());
        // Adding a widget to the page's layout makes the page its parent, so release() hands over
        // ownership. The left alignment keeps each bar at its own width instead of the page's.
        layout->addWidget(wide.release(), 0, Qt::AlignLeft);
        layout->addWidget(narrow.release(), 0, Qt::AlignLeft);
        page.resize(360, 100);
        shots.of(dark) = test::takeScreenshot(page, dark ? "pill-tab-bar-dark" : "pill-tab-bar-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
