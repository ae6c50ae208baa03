/*
 * Checks how a stored appearance preference becomes the forced light or dark look of the shared
 * Appearance. The tests store a string in the shared Defaults or remove it, have it applied, and
 * read back the override, the darkness and the application palette. That state is shared by the
 * tests, so the fixture clears the key, the system preference and the override after each one.
 */
#include "core/Defaults.h"
#include "ui/Appearance.h"
#include "ui/AppearancePreference.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace keldra {
namespace {

class AppearancePreferenceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Defaults::shared().remove(AppearancePreferenceInfo::defaultsKey);
        Appearance::shared().setSystemPreference(std::nullopt);
        Appearance::shared().setOverride(std::nullopt);
    }

    static std::optional<bool> overrideAfterStoring(std::optional<QString> stored)
    {
        if (stored)
            Defaults::shared().setString(AppearancePreferenceInfo::defaultsKey, *stored);
        else
            Defaults::shared().remove(AppearancePreferenceInfo::defaultsKey);
        AppearancePreferenceInfo::applyStored();
        return Appearance::shared().override();
    }
};

TEST_F(AppearancePreferenceTest, OnlyLightAndDarkForceAnAppearance)
{
    // Only the exact lower-case words force a look: "Dark" gives no override, just as an unknown
    // word or no stored value does.
    const std::pair<std::optional<QString>, std::optional<bool>> cases[] = {
        {"dark", true}, {"light", false}, {"system", std::nullopt}, {"Dark", std::nullopt},
        {"auto", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.value_or("(nothing)").toStdString());
        EXPECT_EQ(overrideAfterStoring(stored), expected);
    }
}

TEST_F(AppearancePreferenceTest, SystemAfterDarkFollowsTheDesktopAgain)
{
    // The desktop is set to light first, so the dark result can come only from the stored "dark",
    // and the light one after "system" only from the desktop.
    Appearance::shared().setSystemPreference(false);
    overrideAfterStoring("dark");
    EXPECT_TRUE(Appearance::shared().isDark());
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    overrideAfterStoring("system");
    EXPECT_FALSE(Appearance::shared().isDark());
    EXPECT_GE(QApplication::palette().color(QPalette::Window).lightness(), 128);

    // With no override left, a later change of the desktop's preference shows without the stored
    // value being applied again.
    Appearance::shared().setSystemPreference(true);
    EXPECT_TRUE(Appearance::shared().isDark());
}

} // namespace
} // namespace keldra
