/*
 * Checks the search field and the row of filters above a list: workspace dropdown, pills and
 * favourites switch. All of them write through bindings into a FilterState, which stands for the
 * screen. Changes the user makes reach that state at once, while changes the test makes in the
 * state reach the widgets through refresh(). The same split decides about motion: a clicked pill
 * fades to its new fill, a choice made by the screen shows immediately. Some tests read colours
 * from grabbed pixels, so they fix the motion setting or the appearance first.
 */
#include "support/MotionOverride.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/WorkspaceItems.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/MacNavFilterSet.h"
#include "ui/MacWorkspaceDropdown.h"
#include "ui/Motion.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A list screen's filter state.
struct FilterState {
    QString search;
    // Empty means that the list is not narrowed to one workspace.
    std::optional<QString> workspaceId;
    bool favoritesOnly = false;
    // Holds a pill's id, and may be empty or name a pill that does not exist.
    std::optional<QString> activePill;

    // The bindings refer to this object's own fields, so it must outlive the filter set made from
    // them; each test declares the state first. The defaults leave the filter row with nothing in
    // it.
    MacNavFilterSet::Inputs inputs(std::vector<FilterPill> pills = {}, bool workspaces = false, bool favorites = false,
                                   QWidget* leading = nullptr)
    {
        return {Binding<QString>::to(search), "Search memories",
            {test::workspace("w1", "Launch"), test::workspace("w2", "A very long workspace name that is cut")},
            Binding<std::optional<QString>>::to(workspaceId), workspaces, Binding<bool>::to(favoritesOnly), favorites,
            std::move(pills), Binding<std::optional<QString>>::to(activePill), leading};
    }
};

// The last label is long on purpose: its pill must keep its full width and let the strip scroll.
const std::vector<FilterPill> pills{{"all", "All", std::nullopt}, {"meetings", "Meetings", QString("person.2")},
    {"notes", "A pill whose label is long enough to scroll the strip sideways", std::nullopt}};

TEST(MacNavFilterSetTest, TheFilterRowShowsOnlyWhenSomethingIsInIt)
{
    FilterState state;
    EXPECT_FALSE(MacNavFilterSet(state.inputs()).hasFilterRow());
    // A widget handed in by the screen is reason enough for the row, without any pill, dropdown or
    // switch.
    EXPECT_TRUE(MacNavFilterSet(state.inputs({}, false, false, new QLabel("Mine"))).hasFilterRow());
    EXPECT_TRUE(MacNavFilterSet(state.inputs(pills)).hasFilterRow());
    MacNavFilterSet favoritesOnly(state.inputs({}, false, true));
    EXPECT_TRUE(favoritesOnly.hasFilterRow());
    EXPECT_NE(favoritesOnly.favoritesSwitch(), nullptr);
    EXPECT_EQ(favoritesOnly.pillButton("all"), nullptr);
}

TEST(MacNavFilterSetTest, TypingWritesTheSearchAndTheClearButtonFollowsIt)
{
    FilterState state;
    MacNavFilterSet filters(state.inputs());
    EXPECT_EQ(filters.searchField()->placeholderText(), "Search memories");
    EXPECT_TRUE(filters.clearButton()->isHidden());
    filters.searchField()->setFocus();
    filters.searchField()->insert(" ");
    emit filters.searchField()->textEdited(filters.searchField()->text());
    // A lone space is kept as typed and counts as a search, so the clear button appears.
    EXPECT_EQ(state.search, " ");
    EXPECT_FALSE(filters.clearButton()->isHidden());
    filters.clearButton()->click();
    EXPECT_EQ(state.search, "");
    EXPECT_TRUE(filters.clearButton()->isHidden());

    // Here the screen changes the search itself, and the field and its button follow only when
    // refreshed.
    state.search = "meet";
    filters.refresh();
    EXPECT_EQ(filters.searchField()->text(), "meet");
    state.search.clear();
    filters.refresh();
    EXPECT_TRUE(filters.clearButton()->isHidden());
}

TEST(MacNavFilterSetTest, ChoosingAPillMakesItTheActiveOneAndChoosingItAgainKeepsIt)
{
    FilterState state;
    // An id that no pill has must leave all of them inactive instead of falling back to the first.
    state.activePill = "nothing-like-this";
    MacNavFilterSet filters(state.inputs(pills));
    for (const FilterPill& pill : pills)
        EXPECT_FALSE(filters.isPillActive(pill.id));
    filters.pillButton("meetings")->click();
    EXPECT_EQ(state.activePill, QString("meetings"));
    // A second click must not empty the choice, although the binding could hold an empty one.
    filters.pillButton("meetings")->click();
    EXPECT_EQ(state.activePill, QString("meetings"));
    EXPECT_FALSE(filters.isPillActive("all"));
    EXPECT_GT(filters.pillButton("notes")->sizeHint().width(), 300);
}

// A click's choice fills the chosen pill and empties the one before ease-in-out over 0.15 s; a choice
// the screen makes shows at once, and so does a click's with less motion.
TEST(MacNavFilterSetTest, AClickedPillsFillEasesIn)
{
    // Fixes the motion setting for this test, so that the fade runs whatever the machine prefers.
    test::MotionOverride motionSetting(false);
    FilterState state;
    state.activePill = "all";
    MacNavFilterSet filters(state.inputs(pills));
    filters.resize(600, filters.sizeHint().height());
    filters.show();
    QAbstractButton* meetings = filters.pillButton("meetings");
    QAbstractButton* all = filters.pillButton("all");
    // The fill just inside the capsule's trailing end, clear of the label.
    const auto fill = [](QAbstractButton* pill) {
        // Four points in from the right edge, turned into image pixels by the ratio, at half the
        // height.
        const QImage image = pill->grab().toImage();
        return image.pixelColor(image.width() - int(4 * image.devicePixelRatio()), image.height() / 2);
    };
    // One pill is at rest and the other active before the click, which gives both end colours for
    // the comparisons below.
    const QColor resting = fill(meetings);
    const QColor active = fill(all);
    meetings->click();
    for (QAbstractButton* pill : {meetings, all}) {
        auto* run = pill->findChild<QVariantAnimation*>(QStringLiteral("motion:active"));
        ASSERT_NE(run, nullptr) << pill->objectName().toStdString();
        EXPECT_EQ(run->duration(), 150);
        EXPECT_EQ(run->easingCurve(), Easing::easeInOut());
        // The run is put at half of its 150 ms by hand, so the colour read next does not depend on
        // the clock.
        run->setCurrentTime(75);
    }
    const QColor halfway = fill(meetings);
    EXPECT_NE(test::hex(halfway), test::hex(resting));
    EXPECT_NE(test::hex(halfway), test::hex(active));
    for (QAbstractButton* pill : {meetings, all})
        pill->findChild<QVariantAnimation*>(QStringLiteral("motion:active"))->setCurrentTime(150);
    // At the end the two pills have traded their fills exactly.
    EXPECT_EQ(test::hex(fill(meetings)), test::hex(active));
    EXPECT_EQ(test::hex(fill(all)), test::hex(resting));

    // The choice is made in the state and shown by refresh(), without a click, so no run may
    // start.
    state.activePill = "all";
    filters.refresh();
    EXPECT_FALSE(motion::running(meetings, "active")) << "the screen's own choice shows at once";
    EXPECT_EQ(test::hex(fill(all)), test::hex(active));
    // From here on less motion is asked for, and even a click has to show its final fill at once.
    motionSetting.set(true);
    meetings->click();
    EXPECT_FALSE(motion::running(meetings, "active"));
    EXPECT_EQ(test::hex(fill(meetings)), test::hex(active));
}

TEST(MacNavFilterSetTest, TheSwitchTogglesFavouritesAndSlidesTheKnob)
{
    FilterState state;
    MacNavFilterSet filters(state.inputs({}, false, true));
    filters.resize(400, 100);
    filters.show();
    // The offset is counted from the middle of the track: -9 is off and 9 is on, so the knob
    // travels 18 points.
    EXPECT_EQ(filters.knobOffset(), -9);
    filters.favoritesSwitch()->click();
    EXPECT_TRUE(state.favoritesOnly);
    // The state changes with the click, but the knob slides there over time. The tolerance allows
    // for a position kept as a fraction.
    ASSERT_TRUE(test::waitUntil([&] { return std::abs(filters.knobOffset() - 9) < 0.01; }));
    filters.favoritesSwitch()->click();
    EXPECT_FALSE(state.favoritesOnly);
}

// Where the knob's shadow falls around the knob at rest on the track, off, in the light appearance:
// black at 15 % blurred over 2 points and 1 point down, so it shows beside the knob and fades over
// the rows below it.
TEST(MacNavFilterSetTest, TheKnobCastsASoftShadowOnePointDown)
{
    // The colours expected below are those of the light appearance, so it must not depend on the
    // system's.
    Appearance::shared().setOverride(false);
    FilterState state;
    MacNavFilterSet filters(state.inputs({}, false, true));
    filters.resize(400, 100);
    filters.show();
    QWidget& knobSwitch = *filters.favoritesSwitch();
    // The probe points are worked out for this size, so with any other the comparisons would mean
    // nothing.
    ASSERT_EQ(knobSwitch.size(), QSize(44, 26));
    const QImage shown = knobSwitch.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The knob, off, is centred 9 points left of the track's centre: 2 to 24 across and down.
    struct Probe {
        const char* where;
        QPoint at;
        QColor colour;
    };
    // The track is 0xE5, or 229, and black at 15 % over it would give about 195 at full strength.
    // Right under the knob most of that is left, 0xC7 or 199. One row further, and beside the
    // knob, only a trace is, 0xE2 or 226. The row above stays plain track because the shadow is
    // moved down.
    const Probe probes[] = {
        {"the track away from the knob", {40, 13}, QColor(0xE5, 0xE5, 0xE5)},
        {"the knob", {13, 6}, Qt::white},
        {"the row above the knob", {13, 1}, QColor(0xE5, 0xE5, 0xE5)},
        {"beside the knob", {1, 13}, QColor(0xE2, 0xE2, 0xE2)},
        {"the row under the knob", {13, 24}, QColor(0xC7, 0xC7, 0xC7)},
        {"the second row under it", {13, 25}, QColor(0xE2, 0xE2, 0xE2)},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.where);
        EXPECT_EQ(test::hex(shown.pixelColor(probe.at)), test::hex(probe.colour));
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST(MacNavFilterSetTest, TheWorkspaceDropdownComesFirstInTheStripAndWritesTheBinding)
{
    FilterState state;
    MacNavFilterSet filters(state.inputs(pills, true));
    auto* dropdown = filters.findChild<MacWorkspaceDropdown*>("workspace-dropdown");
    ASSERT_NE(dropdown, nullptr);
    auto* strip = filters.findChild<QScrollArea*>("filter-pill-strip");
    ASSERT_TRUE(strip->widget()->isAncestorOf(dropdown));
    // The dropdown is looked up in the scrolling content's layout, where a lower index means
    // further to the front.
    EXPECT_LT(strip->widget()->layout()->indexOf(dropdown), strip->widget()->layout()->indexOf(filters.pillButton("all")));
    EXPECT_EQ(dropdown->labelText(), "All Spaces");

    QMenu menu;
    dropdown->buildMenu(menu);
    // The entry for all workspaces, a separator and the two workspaces, so index 2 is the first of
    // these, w1.
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    menu.actions()[2]->trigger();
    EXPECT_EQ(state.workspaceId, QString("w1"));
    EXPECT_EQ(dropdown->labelText(), "Launch");
    // A fresh menu is filled for the second choice, so that its entries are not mixed with those
    // built before.
    QMenu again;
    dropdown->buildMenu(again);
    // Choosing the first entry must empty the optional, not store an empty id.
    again.actions()[0]->trigger();
    EXPECT_EQ(state.workspaceId, std::nullopt);
}

TEST(MacNavFilterSetTest, Screenshots)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        FilterState state;
        state.activePill = "meetings";
        // The dark picture also has the switch on and a search typed, so the two pictures cover
        // both states of the knob and of the clear button.
        state.favoritesOnly = dark;
        state.search = dark ? "budget" : "";
        MacNavFilterSet filters(state.inputs(pills, true, true));
        filters.setAutoFillBackground(true);
        filters.resize(460, filters.sizeHint().height());
        shots.of(dark) = test::takeScreenshot(filters, dark ? "filter-set-dark" : "filter-set-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
