/*
 * Checks the pane of appearance tiles together with the two process-wide objects behind it: the
 * stored preference in Defaults and the override in Appearance. A click, or an action from a
 * screen reader, stores the tile's text, and a change of that text sets the override. The pane
 * also follows the store in the other direction, when the text is written elsewhere. Since both
 * objects outlive a test, the fixture clears them.
 */
#include "core/Defaults.h"
#include "settings/views/MacDisplaySettingsView.h"
#include "support/ScreenshotLightAndDark.h"
#include "ui/Appearance.h"
#include "ui/AppearancePreference.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace keldra {
namespace {

const QString appearanceKey = QString::fromLatin1(AppearancePreferenceInfo::defaultsKey);

class MacDisplaySettingsViewTest : public ::testing::Test {
protected:
    // The pane is a member, so it is already built when this runs. Tests that store a text
    // afterwards rely on the pane following the store.
    void SetUp() override { Defaults::shared().remove(appearanceKey); }
    void TearDown() override
    {
        Defaults::shared().remove(appearanceKey);
        // An override left in place would colour the widgets of later tests in the same process.
        Appearance::shared().setOverride(std::nullopt);
    }

    AppearanceTile& tile(const char* name) const
    {
        AppearanceTile* found = pane.findChild<AppearanceTile*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return *found;
    }
    // Returns the names of all checked tiles rather than the first, so comparing with a list of
    // one name also proves that no second tile is checked.
    QStringList selected() const
    {
        QStringList names;
        for (const AppearanceTile* each : pane.tiles()) {
            if (each->isChecked())
                names << each->objectName();
        }
        return names;
    }

    MacDisplaySettingsView pane;
};

TEST_F(MacDisplaySettingsViewTest, UnsetSelectsSystemAndWritesNothingUntilAChoice)
{
    EXPECT_EQ(selected(), QStringList{"appearance-system"});
    // Showing System as the default must not store it: an unset preference stays unset until the
    // user picks a tile.
    EXPECT_FALSE(Defaults::shared().string(appearanceKey).has_value());
    const QStringList titles{pane.tiles().at(0)->accessibleName(), pane.tiles().at(1)->accessibleName(),
                             pane.tiles().at(2)->accessibleName()};
    EXPECT_EQ(titles, (QStringList{"System", "Light", "Dark"}));
}

TEST_F(MacDisplaySettingsViewTest, ChoosingDarkStoresItAndSwitchesTheProgramOnce)
{
    // Starting from light makes the click on dark a real change, both in the stored text and in
    // the override.
    Defaults::shared().setString(appearanceKey, QStringLiteral("light"));
    AppearancePreferenceInfo::applyStored();
    ASSERT_EQ(selected(), QStringList{"appearance-light"});

    tile("appearance-dark").click();
    EXPECT_EQ(Defaults::shared().string(appearanceKey), QStringLiteral("dark"));
    EXPECT_EQ(selected(), QStringList{"appearance-dark"});
    EXPECT_TRUE(Appearance::shared().isDark());
    EXPECT_EQ(Appearance::shared().override(), std::optional<bool>(true));

    // Choosing it again stores the same text: no change, so nothing is applied.
    Appearance::shared().setOverride(std::nullopt);
    // The override was cleared by hand, so it would read true again if this click applied dark a
    // second time.
    tile("appearance-dark").click();
    EXPECT_EQ(Appearance::shared().override(), std::nullopt);
    EXPECT_EQ(selected(), QStringList{"appearance-dark"}) << "a second click does not unselect the tile";
}

TEST_F(MacDisplaySettingsViewTest, AnUnknownStoredTextSelectsSystemAndChoosingSystemFollowsTheDesktop)
{
    Defaults::shared().setString(appearanceKey, QStringLiteral("sepia"));
    // The override starts as dark so that its removal can be seen. The view is built after the
    // unknown text is stored, and reads it as system without rewriting it.
    Appearance::shared().setOverride(true);
    MacDisplaySettingsView fresh;
    ASSERT_EQ(fresh.stored(), AppearancePreference::system);
    fresh.findChild<AppearanceTile*>(QStringLiteral("appearance-system"))->click();
    EXPECT_EQ(Defaults::shared().string(appearanceKey), QStringLiteral("system"));
    EXPECT_EQ(Appearance::shared().override(), std::nullopt) << "sepia to system is a change and is applied";
}

// A screen reader presses or toggles a tile instead of clicking it: either chooses it, as a click does,
// and the selected tile stays selected.
TEST_F(MacDisplaySettingsViewTest, AScreenReadersPressOrToggleChoosesTheTile)
{
    for (const QString& action : {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        // The round before leaves dark stored. Going back to light, and applying it, keeps the
        // wait below from passing before the action has done anything.
        Defaults::shared().setString(appearanceKey, QStringLiteral("light"));
        AppearancePreferenceInfo::applyStored();
        QAccessibleInterface* dark = QAccessible::queryAccessibleInterface(&tile("appearance-dark"));
        ASSERT_TRUE(dark && dark->actionInterface()) << action.toStdString();
        dark->actionInterface()->doAction(action);
        // A press clicks after a short show of the pressed look.
        EXPECT_TRUE(QTest::qWaitFor([] { return Appearance::shared().isDark(); })) << action.toStdString();
        EXPECT_EQ(Defaults::shared().string(appearanceKey), QStringLiteral("dark")) << action.toStdString();
        EXPECT_EQ(selected(), QStringList{"appearance-dark"}) << action.toStdString();
        // A plain checkable button would become unchecked here, leaving the pane with no
        // selection.
        dark->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(selected(), QStringList{"appearance-dark"}) << "toggling the chosen tile keeps it chosen";
    }
}

TEST_F(MacDisplaySettingsViewTest, AChoiceStoredElsewhereMovesTheSelection)
{
    // No tile is touched: the pane, built before this text was stored, has to pick up the change
    // by itself.
    Defaults::shared().setString(appearanceKey, QStringLiteral("dark"));
    AppearancePreferenceInfo::applyStored();
    EXPECT_EQ(selected(), QStringList{"appearance-dark"});
}

TEST_F(MacDisplaySettingsViewTest, Screenshots)
{
    pane.resize(640, 360);
    pane.show();
    // Light is chosen so that two unchosen tiles, system and dark, remain to be compared with each
    // other.
    tile("appearance-light").click();
    const test::LightAndDark shots = test::screenshotsLightAndDark(pane, QStringLiteral("settings-display"));
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    for (const AppearanceTile* each : pane.tiles())
        EXPECT_TRUE(test::shownInLightAndDark(shots, pane, each));
    // The chosen tile, and only it, is filled apart from the others.
    for (const QImage& shot : {shots.light, shots.dark}) {
        // Samples one pixel 4 in from the tile's left edge at half its height, clear of the outer
        // edge. The point is mapped to the pane because the picture shows the whole pane, not the
        // single tile.
        const auto fill = [&](const char* name) {
            const AppearanceTile& each = tile(name);
            return test::hex(shot.pixelColor(each.mapTo(&pane, QPoint(4, each.height() / 2))));
        };
        EXPECT_EQ(fill("appearance-system"), fill("appearance-dark"));
        EXPECT_NE(fill("appearance-light"), fill("appearance-system"));
    }
}

} // namespace
} // namespace keldra
