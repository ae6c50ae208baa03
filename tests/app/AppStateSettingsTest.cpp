#include "app/AppState.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using SettingsSection = MacSettingsSection;

struct OpenCase {
    const char* name;
    bool accountSettings;
    std::optional<SettingsSection> last;
    std::optional<SettingsSection> requested;
    SettingsSection opened;
};

TEST(AppStateSettingsTest, OpenSettingsChoosesAVisiblePage)
{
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
        state.setLastSettingsSection(test.last);
        state.setAccountSettingsAvailable(test.accountSettings);
        state.openSettings(test.requested);
        EXPECT_EQ(state.settingsSection(), test.opened);
        EXPECT_EQ(state.lastSettingsSection(), test.opened);
    }
}

TEST(AppStateSettingsTest, LosingAccountSettingsClosesOnlyAccountPages)
{
    AppState state;
    state.setSettingsSection(SettingsSection::calendars);
    state.setAccountSettingsAvailable(false);
    EXPECT_EQ(state.settingsSection(), std::nullopt);
    EXPECT_EQ(state.lastSettingsSection(), SettingsSection::calendars);

    state.setAccountSettingsAvailable(true);
    state.setSettingsSection(SettingsSection::updates);
    state.setAccountSettingsAvailable(false);
    EXPECT_EQ(state.settingsSection(), SettingsSection::updates);
}

TEST(AppStateSettingsTest, ClosingKeepsTheLastPageAndSignalsOnlyChanges)
{
    AppState state;
    int sectionChanged = 0;
    int lastChanged = 0;
    QObject::connect(&state, &AppState::settingsSectionChanged, [&] { ++sectionChanged; });
    QObject::connect(&state, &AppState::lastSettingsSectionChanged, [&] { ++lastChanged; });
    state.setSettingsSection(SettingsSection::models);
    state.setSettingsSection(SettingsSection::models);
    state.setSettingsSection(std::nullopt);
    EXPECT_EQ(sectionChanged, 2);
    EXPECT_EQ(lastChanged, 1);
    EXPECT_EQ(state.lastSettingsSection(), SettingsSection::models);
}

} // namespace
} // namespace keldra
