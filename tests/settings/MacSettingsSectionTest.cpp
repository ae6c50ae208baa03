/*
 * Pins down the section names, scopes and visibility rules. Raw values are matched by exact case,
 * so "Profile" finds nothing, and a title may differ from its raw value.
 */
#include "settings/MacSettingsSection.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(MacSettingsSectionTest, RawValuesScopesAndVisibility)
{
    using namespace MacSettingsSectionInfo;
    EXPECT_EQ(fromRawValue("experimental"), MacSettingsSection::experimental);
    EXPECT_EQ(fromRawValue("Profile"), std::nullopt);
    EXPECT_EQ(fromRawValue(""), std::nullopt);
    EXPECT_EQ(title(MacSettingsSection::assistants), "AI assistants");
    EXPECT_EQ(rawValue(MacSettingsSection::assistants), "assistants");
    // Without an account two sections remain, in their usual order.
    EXPECT_EQ(visibleSections(false), (std::vector{MacSettingsSection::updates, MacSettingsSection::about}));
    EXPECT_EQ(visibleSections(true), allCases());
    EXPECT_EQ(allCases().size(), 12u);
}

} // namespace
} // namespace keldra
