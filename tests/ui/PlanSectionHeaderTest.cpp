/*
 * Checks how plan sections, cards and primary buttons look, partly through their properties and
 * partly by drawing them into an image and reading single pixels. Expected colours come from the
 * palette, so the appearance override has to be set before anything is drawn or compared. Each
 * test returns the override to std::nullopt at its end, as it is shared by the whole process.
 */
#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/PlanButtons.h"
#include "ui/PlanGroup.h"
#include "ui/PlanSectionHeader.h"

#include <QImage>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The header drawn in the light appearance.
QImage drawn(PlanSectionHeader& header)
{
    // The header is in no layout, so it has to be given a size before it can be drawn; the height
    // is the one it asks for.
    header.resize(320, header.sizeHint().height());
    QImage image(header.size(), QImage::Format_ARGB32);
    // A white ground makes unpainted pixels recognisable: whatever the header leaves alone stays
    // white.
    image.fill(Qt::white);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which render() would otherwise
    // include and which would paint over the white.
    header.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The four plan sections' tiles and badges, and a header given neither: the title alone.
TEST(PlanSectionHeaderTest, EachSectionHasItsTileAndABadgeOnlyWhenCounted)
{
    // The pixel checks below compare with white, so the appearance is fixed to light rather than
    // taken from the machine.
    Appearance::shared().setOverride(false);
    struct Case {
        const PlanSectionStyle& style;
        const char* icon;
        std::size_t tint;
        std::size_t background;
        // The light background as a literal, so the colour is pinned even if the palette entry and
        // the style were changed together.
        QRgb wash;
    };
    const std::vector<Case> cases = {
        {PlanSectionStyle::context(), "text.alignleft", Palette::Entry::accent, Palette::Entry::orangeWash, 0xFFF7ED},
        {PlanSectionStyle::why(), "flag", Palette::Entry::amberInk, Palette::Entry::amberWash, 0xFFFBEB},
        {PlanSectionStyle::actions(), "arrow.triangle.branch", Palette::Entry::strongBlue, Palette::Entry::blueWash,
         0xEFF6FF},
        {PlanSectionStyle::documents(), "doc.on.doc", Palette::Entry::deepViolet, Palette::Entry::violetWash, 0xF5F3FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(c.style.icon, QString::fromLatin1(c.icon));
        EXPECT_EQ(c.style.tint, Palette::shared()[c.tint]);
        // rgb() puts 0xFF in the top byte, giving 0xFFFFF7ED for the first row. The mask removes
        // it so that the value matches the literal.
        EXPECT_EQ(c.style.background.light().rgb() & 0xFFFFFF, c.wash);
        EXPECT_EQ(c.style.background, Palette::shared()[c.background]);
    }

    // Zero and std::nullopt are different inputs: the first shows a badge reading 0, the second
    // shows none.
    PlanSectionHeader counted(QStringLiteral("Actions"), PlanSectionStyle::actions(), 0);
    PlanSectionHeader uncounted(QStringLiteral("Actions"), PlanSectionStyle::actions(), std::nullopt);
    EXPECT_EQ(counted.shownTitle(), "ACTIONS");
    EXPECT_EQ(counted.accessibleName(), "ACTIONS 0") << "a count of zero is a badge too";
    EXPECT_EQ(uncounted.accessibleName(), "ACTIONS");
    EXPECT_TRUE(accessibility::isHeading(&counted)) << "read as a header";
    // The titles and styles are equal, so the extra width can come from nothing but the badge.
    EXPECT_GT(counted.sizeHint().width(), uncounted.sizeHint().width());

    PlanSectionHeader plain(QStringLiteral("Notes"), std::nullopt, std::nullopt);
    EXPECT_LT(plain.sizeHint().width(), uncounted.sizeHint().width()) << "no tile without a style";
    const QImage tile = drawn(uncounted);
    // The header without a count is drawn here, so a badge cannot be what colours the pixel.
    EXPECT_NE(tile.pixel(12, tile.height() / 2), QColor(Qt::white).rgb()) << "the tile is drawn";
    const QImage bare = drawn(plain);
    EXPECT_EQ(bare.pixel(2, 2), QColor(Qt::white).rgb());
    Appearance::shared().setOverride(std::nullopt);
}

// A card's outline is the card border, a primary button is filled with the accent, in both
// appearances.
TEST(PlanBlocksTest, CardsAndPrimaryButtonsDrawInThePlanColours)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        // Built inside the loop, after the override, so each appearance gets a new card and a new
        // button.
        PlanGroup group;
        group.resize(200, 80);
        QImage card(group.size(), QImage::Format_ARGB32);
        // An unpainted pixel then reads as black through rgb(), which ignores alpha, and not as
        // some leftover image content.
        card.fill(Qt::transparent);
        group.render(&card, QPoint(), QRegion(), QWidget::DrawChildren);
        // Halfway along the top edge lies on the outline and far from the corners; the next check
        // takes the centre, where the card's fill should be.
        EXPECT_EQ(card.pixelColor(100, 0).rgb(), Palette::border().rgb());
        EXPECT_EQ(card.pixelColor(100, 40).rgb(), Palette::cardBackground().rgb());

        PlanPrimaryButton button(QStringLiteral("Write"), std::nullopt, false, true, false, {});
        button.resize(button.sizeHint());
        QImage face(button.size(), QImage::Format_ARGB32);
        face.fill(Qt::transparent);
        button.render(&face, QPoint(), QRegion(), QWidget::DrawChildren);
        // Near the left edge at half height, so the sample stays away from the top and bottom
        // corners.
        EXPECT_EQ(face.pixelColor(4, face.height() / 2).rgb(), Palette::accent().rgb());
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
