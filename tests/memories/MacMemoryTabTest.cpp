#include "memories/MacMemoryTab.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Raw values are the case names, matched exactly; each tab carries the label and symbol the
// screen's tab control shows, in declaration order.
TEST(MacMemoryTabTest, RawValuesLabelsAndSymbols)
{
    struct Case {
        MacMemoryTab tab;
        const char* raw;
        const char* label;
        const char* symbol;
    };
    const Case cases[] = {
        {MacMemoryTab::summary, "summary", "Summary", "circle.fill"},
        {MacMemoryTab::transcript, "transcript", "Transcription", "mic.fill"},
        {MacMemoryTab::notes, "notes", "Notes", "pencil.line"},
    };
    const auto& all = mac_memory_tab::allCases();
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(all[i], c.tab) << c.raw;
        EXPECT_EQ(mac_memory_tab::toRaw(c.tab), QString::fromLatin1(c.raw));
        EXPECT_EQ(mac_memory_tab::fromRaw(QString::fromLatin1(c.raw)), c.tab);
        EXPECT_EQ(mac_memory_tab::label(c.tab), QString::fromLatin1(c.label));
        EXPECT_EQ(mac_memory_tab::symbol(c.tab), QString::fromLatin1(c.symbol));
    }
    for (const char* other : {"Summary", "Transcription", " notes", "", "NOTES"})
        EXPECT_EQ(mac_memory_tab::fromRaw(QString::fromLatin1(other)), std::nullopt) << other;
}

} // namespace
} // namespace keldra
