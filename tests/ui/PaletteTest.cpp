/*
 * Pins the colour table: chosen entries by number, their light and dark sides, the bounds check,
 * and the link between named colours and entries. Palette::shared() is indexed by position, so
 * moving an entry would change what other code draws. Several tests switch the process-wide
 * appearance to see colours resolve, and put the override back to std::nullopt before they end.
 */
#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace keldra {
namespace {

// One row of expected values; index is the position in Palette::shared().
struct Entry {
    std::size_t index;
    QColor light;
    QColor dark;
};

TEST(PaletteTest, EntriesKeepTheirLightAndDarkValues)
{
    // Sides that come from the system are compared with SystemColors, not with a fixed number. Two
    // pairs are near twins: 34 and 109 share their light side, and their dark sides differ by one
    // step of green, as do those of 17 and 110. Merging either pair would fail here.
    const Entry entries[] = {
        {0, Color::fromHex(0x5A7BCF), Color::fromHex(0x5A7BCF)},
        {3, SystemColors::windowBackground().light(), Color::fromHex(0x1C1917)},
        {10, SystemColors::red().light(), SystemColors::red().dark()},
        {13, Color::fromHex(0x5A7BCF, 0.12), Color::fromHex(0x5A7BCF, 0.12)},
        {52, Color::fromHex(0xEFF6FF), Color::fromHex(0x3B82F6, 0.12)},
        {83, Color::fromHex(0xFFFBEB), Color::fromHex(0xF59E0B, 0.12)},
        {85, Color::fromHex(0xD97706), Color::fromHex(0xD97706)},
        {108, Color::fromHex(0x344A40), Color::fromHex(0x344A40)},
        {64, Color::fromHex(0xF43F5E), Color::fromHex(0xF43F5E)},
        {17, Color::fromHex(0xFBF6F4), Color::fromHex(0x24201D)},
        {34, Color::fromHex(0x171717), Color::fromHex(0xF3EEEA)},
        {109, Color::fromHex(0x171717), Color::fromHex(0xF3EFEA)},
        {110, Color::fromHex(0xFBF6F4), Color::fromHex(0x241F1D)},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.index);
        // Both sides are read directly, so this test does not depend on the current appearance.
        EXPECT_EQ(Palette::shared()[entry.index].light(), entry.light);
        EXPECT_EQ(Palette::shared()[entry.index].dark(), entry.dark);
    }
    EXPECT_EQ(Palette::count, 111u) << "entries 0 to 110";
    // Indexing is checked: 110 is the last valid position, and 111, the count itself, has to
    // throw.
    EXPECT_THROW(Palette::shared()[Palette::count], std::out_of_range);
}

TEST(PaletteTest, AdaptiveAppliesTheOpacityToTheDarkSideOnly)
{
    // Light and dark differ in hue as well as opacity, so a mix-up of the two sides shows in
    // either check below.
    const Color color = Color::adaptive(QColor(255, 251, 235), 0xF59E0B, 0.12);
    EXPECT_EQ(color.light().alphaF(), 1.0f);
    // 0xF59E0B split into bytes is 245, 158, 11. The expected colour is built from floats because
    // 0.12 of 255 is 30.6, which a whole 8-bit alpha could not hold.
    EXPECT_EQ(color.dark(), QColor::fromRgbF(245 / 255.0f, 158 / 255.0f, 11 / 255.0f, 0.12f));
}

TEST(PaletteTest, CurrentFollowsTheAppearance)
{
    // The reference is taken once, before any override, so the checks show that current() looks up
    // the appearance at each call.
    const Color& fill = Palette::shared()[Palette::Entry::avatarFill];
    Appearance::shared().setOverride(true);
    EXPECT_EQ(fill.current(), QColor(41, 37, 34));
    Appearance::shared().setOverride(false);
    EXPECT_EQ(fill.current(), QColor(255, 255, 255));
    // There is no fixture here to clean up. EXPECT failures do not leave the test, so this line is
    // reached even when a check above fails.
    Appearance::shared().setOverride(std::nullopt);
}

// The positions the views drew with before they had names: a named colour must stay on its entry.
struct Named {
    // A plain function without a dark argument: the named colour has to find the appearance by
    // itself.
    QColor (*color)();
    std::size_t index;
};

TEST(PaletteTest, NamedColoursAreTheirEntriesInBothAppearances)
{
    // The order of the rows does not matter, but each index may appear once, which the last check
    // of this test enforces.
    const Named named[] = {
        {&Palette::selectionBlue, 0},
        {&Palette::windowBackground, 3},
        {&Palette::controlBackground, 4},
        {&Palette::label, 6},
        {&Palette::secondaryLabel, 7},
        {&Palette::separator, 9},
        {&Palette::red, 10},
        {&Palette::orange, 12},
        {&Palette::pageBackground, 16},
        {&Palette::panelBackground, 17},
        {&Palette::cardBackground, 19},
        {&Palette::mutedSurface, 20},
        {&Palette::accent, 21},
        {&Palette::border, 23},
        {&Palette::cardBorder, 24},
        {&Palette::softBorder, 26},
        {&Palette::selectedSurface, 28},
        {&Palette::primaryText, 34},
        {&Palette::labelGrey, 39},
        {&Palette::secondaryText, 40},
        {&Palette::avatarFill, 41},
        {&Palette::listBorder, 44},
        {&Palette::quietFill, 46},
        {&Palette::faintFill, 47},
        {&Palette::faintestInk, 48},
        {&Palette::faintInk, 49},
        {&Palette::mutedInk, 50},
        {&Palette::deepInk, 51},
        {&Palette::blueTint, 52},
        {&Palette::lightBlue, 56},
        {&Palette::strongBlue, 58},
        {&Palette::controlGlyph, 71},
        {&Palette::bodyInk, 72},
        {&Palette::successGreen, 81},
        {&Palette::badgeFill, 83},
        {&Palette::amber, 84},
        {&Palette::badgeText, 85},
        {&Palette::danger, 89},
        {&Palette::orangeTint, 90},
        {&Palette::loginGreen, 95},
        {&Palette::headingInk, 96},
        {&Palette::ink, 97},
        {&Palette::linkBlue, 102},
        {&Palette::tertiaryLabel, 8},
        {&Palette::systemGreen, 11},
        {&Palette::rose, 64},
        {&Palette::strongInk, 109},
        {&Palette::taskPanel, 110},
    };
    // Both passes insert the same indexes and a set ignores repeats, so its size equals the table
    // length just when no two names share an entry. Two names on 21 would leave it one short.
    std::set<std::size_t> positions;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const Named& entry : named) {
            SCOPED_TRACE(testing::Message() << "entry " << entry.index << (dark ? " dark" : " light"));
            // Compares two routes to one colour: the name goes through the current appearance,
            // while resolve(dark) is told the side. The override above has to match dark for them
            // to agree.
            EXPECT_EQ(entry.color(), Palette::shared()[entry.index].resolve(dark));
            positions.insert(entry.index);
        }
    }
    Appearance::shared().setOverride(std::nullopt);
    EXPECT_EQ(positions.size(), std::size(named)) << "one name per entry";
}

} // namespace
} // namespace keldra
