#include "app/AppState.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Section = MacSettingsSection;
using namespace MacSettingsSectionInfo;

TEST(MacSettingsSectionTest, RawValuesScopesAndVisibility)
{
    EXPECT_EQ(fromRawValue("experimental"), Section::experimental);
    EXPECT_EQ(fromRawValue("Profile"), std::nullopt);
    EXPECT_EQ(fromRawValue(""), std::nullopt);
    EXPECT_EQ(title(Section::assistants), "AI assistants");
    EXPECT_EQ(rawValue(Section::assistants), "assistants");
    EXPECT_EQ(visibleSections(false), (std::vector{Section::updates, Section::about}));
    EXPECT_EQ(visibleSections(true), allCases());
    EXPECT_EQ(allCases().size(), 12u);
}

struct OpenCase {
    const char* name;
    bool accountSettings;
    std::optional<Section> last;
    std::optional<Section> requested;
    Section opened;
};

TEST(AppStateSettingsTest, OpenSettingsChoosesAVisiblePage)
{
    const OpenCase cases[] = {
        {"nothing remembered", true, std::nullopt, std::nullopt, Section::profile},
        {"signed out, profile asked", false, std::nullopt, Section::profile, Section::updates},
        {"signed out, about asked", false, std::nullopt, Section::about, Section::about},
        {"signed out, models last", false, Section::models, std::nullopt, Section::updates},
        {"signed in, models last", true, Section::models, std::nullopt, Section::models},
        {"request wins over last", true, Section::models, Section::email, Section::email},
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
    state.setSettingsSection(Section::calendars);
    state.setAccountSettingsAvailable(false);
    EXPECT_EQ(state.settingsSection(), std::nullopt);
    EXPECT_EQ(state.lastSettingsSection(), Section::calendars);

    state.setAccountSettingsAvailable(true);
    state.setSettingsSection(Section::updates);
    state.setAccountSettingsAvailable(false);
    EXPECT_EQ(state.settingsSection(), Section::updates);
}

TEST(AppStateSettingsTest, ClosingKeepsTheLastPageAndSignalsOnlyChanges)
{
    AppState state;
    int sectionChanged = 0;
    int lastChanged = 0;
    QObject::connect(&state, &AppState::settingsSectionChanged, [&] { ++sectionChanged; });
    QObject::connect(&state, &AppState::lastSettingsSectionChanged, [&] { ++lastChanged; });
    state.setSettingsSection(Section::models);
    state.setSettingsSection(Section::models);
    state.setSettingsSection(std::nullopt);
    EXPECT_EQ(sectionChanged, 2);
    EXPECT_EQ(lastChanged, 1);
    EXPECT_EQ(state.lastSettingsSection(), Section::models);
}

} // namespace
} // namespace keldra
