/*
 * Checks which settings page Navigation opens, when it closes one, and which page it remembers for
 * the next time. The open page and the last page are separate values: closing clears the first and
 * keeps the second. Whether account settings are available limits the pages that can be shown.
 */
#include "app/AppState.h"
#include "app/Navigation.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using SettingsSection = MacSettingsSection;

struct OpenCase {
    const char* name;
    bool accountSettings;
    std::optional<SettingsSection> last;
    std::optional<SettingsSection> requested;
    // Expected both as the open page and as the remembered one.
    SettingsSection opened;
};

TEST(AppStateSettingsTest, OpenSettingsChoosesAVisiblePage)
{
    // The request comes first, then the last page, then a default: profile with account settings,
    // updates without. A page that cannot be shown is skipped, so models remembered while signed
    // out gives updates.
    const OpenCase cases[] = {
        {"nothing remembered", true, std::nullopt, std::nullopt, SettingsSection::profile},
        {"signed out, profile asked", false, std::nullopt, SettingsSection::profile, SettingsSection::updates},
        {"signed out, about asked", false, std::nullopt, SettingsSection::about, SettingsSection::about},
        {"signed out, models last", false, SettingsSection::models, std::nullopt, SettingsSection::updates},
        {"signed in, models last", true, SettingsSection::models, std::nullopt, SettingsSection::models},
        {"request wins over last", true, SettingsSection::models, SettingsSection::email, SettingsSection::email},
    };
    for (const OpenCase& test : cases) {
        SCOPED_TRACE(test.name);
        AppState state;
        state.navigation().setLastSettingsSection(test.last);
        state.navigation().setAccountSettingsAvailable(test.accountSettings);
        state.navigation().openSettings(test.requested);
        EXPECT_EQ(state.navigation().settingsSection(), test.opened);
        // A fallback is remembered too: in the fourth case updates replaces models.
        EXPECT_EQ(state.navigation().lastSettingsSection(), test.opened);
    }
}

TEST(AppStateSettingsTest, LosingAccountSettingsClosesOnlyAccountPages)
{
    AppState state;
    state.navigation().setSettingsSection(SettingsSection::calendars);
    state.navigation().setAccountSettingsAvailable(false);
    EXPECT_EQ(state.navigation().settingsSection(), std::nullopt);
    // The page is closed but not forgotten, so it can be offered again once account settings
    // return.
    EXPECT_EQ(state.navigation().lastSettingsSection(), SettingsSection::calendars);

    state.navigation().setAccountSettingsAvailable(true);
    state.navigation().setSettingsSection(SettingsSection::updates);
    state.navigation().setAccountSettingsAvailable(false);
    EXPECT_EQ(state.navigation().settingsSection(), SettingsSection::updates);
}

TEST(AppStateSettingsTest, ClosingKeepsTheLastPageAndSignalsOnlyChanges)
{
    AppState state;
    int sectionChanged = 0;
    int lastChanged = 0;
    QObject::connect(&state.navigation(), &Navigation::settingsSectionChanged, [&] { ++sectionChanged; });
    QObject::connect(&state.navigation(), &Navigation::lastSettingsSectionChanged, [&] { ++lastChanged; });
    state.navigation().setSettingsSection(SettingsSection::models);
    // Setting the same page again is silent. Opening and closing give two section changes, while
    // the last page changes once, on opening.
    state.navigation().setSettingsSection(SettingsSection::models);
    state.navigation().setSettingsSection(std::nullopt);
    EXPECT_EQ(sectionChanged, 2);
    EXPECT_EQ(lastChanged, 1);
    EXPECT_EQ(state.navigation().lastSettingsSection(), SettingsSection::models);
}

} // namespace
} // namespace keldra
