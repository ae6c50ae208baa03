#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

struct Entry {
    std::size_t index;
    QColor light;
    QColor dark;
};

TEST(PaletteTest, EntriesKeepTheirLightAndDarkValues)
{
    const Entry entries[] = {
        {0, Color::fromHex(0x5A7BCF), Color::fromHex(0x5A7BCF)},
        {3, SystemColors::windowBackground().light(), Color::fromHex(0x1C1917)},
        {10, SystemColors::red().light(), SystemColors::red().dark()},
        {13, Color::fromHex(0x5A7BCF, 0.12), Color::fromHex(0x5A7BCF, 0.12)},
        {52, Color::fromHex(0xEFF6FF), Color::fromHex(0x3B82F6, 0.12)},
        {83, Color::fromHex(0xFFFBEB), Color::fromHex(0xF59E0B, 0.12)},
        {85, Color::fromHex(0xD97706), Color::fromHex(0xD97706)},
        {108, Color::fromHex(0x344A40), Color::fromHex(0x344A40)},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.index);
        EXPECT_EQ(Palette::shared()[entry.index].light(), entry.light);
        EXPECT_EQ(Palette::shared()[entry.index].dark(), entry.dark);
    }
    EXPECT_THROW(Palette::shared()[Palette::count], std::out_of_range);
}

TEST(PaletteTest, AdaptiveAppliesTheOpacityToTheDarkSideOnly)
{
    const Color color = Color::adaptive(QColor(255, 251, 235), 0xF59E0B, 0.12);
    EXPECT_EQ(color.light().alphaF(), 1.0f);
    EXPECT_EQ(color.dark(), QColor::fromRgbF(245 / 255.0f, 158 / 255.0f, 11 / 255.0f, 0.12f));
}

TEST(PaletteTest, CurrentFollowsTheAppearance)
{
    const Color& fill = Palette::shared()[Palette::avatarFill];
    Appearance::shared().setOverride(true);
    EXPECT_EQ(fill.current(), QColor(41, 37, 34));
    Appearance::shared().setOverride(false);
    EXPECT_EQ(fill.current(), QColor(255, 255, 255));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
