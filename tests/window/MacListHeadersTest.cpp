/*
 * Checks the controls at the top of the list column: the refresh button, the scope choice labels
 * with their menu icons, and the section headers. Animations are moved by setting their current
 * time, so rotations are compared at exact moments without waiting. The icon tests first fix the
 * cache key and the image sizes, then look at pixels to see what is drawn where. The last test
 * lays the headers out on one page, renders it in light and dark, and puts the shared appearance
 * back to no override at the end.
 */
#include "support/Screenshot.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/MacListNavHeader.h"
#include "ui/MacRefreshButton.h"
#include "ui/MacSectionHeader.h"
#include "ui/Palette.h"
#include "ui/MacScopeChoiceLabel.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace keldra {
namespace {

TEST(MacRefreshButtonTest, EveryClickCallsTheActionWhateverTheLoadingState)
{
    int calls = 0;
    MacRefreshButton button(false, [&] { ++calls; });
    button.click();
    button.setLoading(true);
    button.click();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(button.size(), QSize(28, 28));
}

TEST(MacRefreshButtonTest, OnlyChangesOfTheFlagStartAndStopTheSpin)
{
    // Starting out as loading is not a change of the flag, so the button rests at 0 degrees until
    // setLoading() brings a different value.
    MacRefreshButton alreadyLoading(true, {});
    EXPECT_FALSE(alreadyLoading.isSpinning());
    EXPECT_EQ(alreadyLoading.rotation(), 0);

    MacRefreshButton button(false, {});
    button.setLoading(true);
    ASSERT_TRUE(button.isSpinning());
    EXPECT_EQ(button.animation()->duration(), 800);
    // Setting the time moves the animation without an event loop: 400 of 800 ms is half a turn,
    // 360 * 400 / 800 = 180 degrees.
    button.animation()->setCurrentTime(400);
    EXPECT_NEAR(button.rotation(), 180, 0.5);
    // A second turn starts again from 0.
    button.animation()->setCurrentTime(800 + 200);
    // 1000 ms lies 200 ms into the second turn, and 360 * 200 / 800 = 90. This angle is also where
    // the way back to rest begins below.
    EXPECT_NEAR(button.rotation(), 90, 0.5);

    button.setLoading(false);
    EXPECT_FALSE(button.isSpinning());
    // After stopping, animation() gives the 200 ms return to rest instead of the 800 ms turn, so a
    // caller must not assume one fixed duration.
    EXPECT_EQ(button.animation()->duration(), 200);
    // Back to rest on the ease-out curve every other control uses.
    button.animation()->setCurrentTime(100);
    // Halfway through the return, the eased share of the 90 degrees has been undone and the rest
    // remains.
    EXPECT_NEAR(button.rotation(), 90 * (1 - Easing::easeOut().valueForProgress(0.5)), 0.5);
    button.animation()->setCurrentTime(200);
    EXPECT_EQ(button.rotation(), 0);
    EXPECT_EQ(button.animation()->state(), QAbstractAnimation::Stopped);
}

TEST(MacScopeChoiceLabelTest, TextHasTheTitleTwoSpacesAndTheCountEvenZero)
{
    EXPECT_EQ(MacScopeChoiceLabel("All", 0, false, std::nullopt, false).text(), "All  0");
    EXPECT_EQ(MacScopeChoiceLabel("Action owed", 12, true, std::nullopt, false).text(), "Action owed  12");
    QAction action;
    MacScopeChoiceLabel("R&D", 3, true, QStringLiteral("star"), true).apply(action);
    // A single ampersand in an action's text marks a mnemonic in Qt and would not be shown, so
    // apply() doubles it.
    EXPECT_EQ(action.text(), "R&&D  3");
    EXPECT_FALSE(action.icon().isNull());
}

TEST(MacScopeChoiceLabelTest, IconsAreKeyedByTheThreeValuesAndComposedOnce)
{
    EXPECT_EQ(MacScopeChoiceLabel::iconKey(true, QStringLiteral("star"), true), "true|star|true");
    // A missing symbol leaves the middle part of the key empty, but both separators stay.
    EXPECT_EQ(MacScopeChoiceLabel::iconKey(false, std::nullopt, false), "false||false");

    // A symbol without an icon column is not drawn and shares the image of choices without one.
    const QIcon withoutColumn = MacScopeChoiceLabel("A", 1, false, QStringLiteral("star"), false).image();
    const QIcon plain = MacScopeChoiceLabel("B", 2, false, std::nullopt, false).image();
    // Equal cache keys mean that both icons share one image, although title, count and symbol name
    // differ.
    EXPECT_EQ(withoutColumn.cacheKey(), plain.cacheKey());
    // The count is taken after the plain icon was composed, so the lookup that follows has to be a
    // hit to leave it unchanged.
    const auto cached = MacScopeChoiceLabel::iconCache().size();
    const QIcon again = MacScopeChoiceLabel::menuIcon(false, std::nullopt, false);
    EXPECT_EQ(again.cacheKey(), plain.cacheKey());
    EXPECT_EQ(MacScopeChoiceLabel::iconCache().size(), cached);

    // Blank 8 x 16 image without a column; 27 x 16 with one.
    EXPECT_EQ(plain.actualSize(QSize(80, 16)), QSize(8, 16));
    // The request is far wider than the image, so the answer of 27 is the image's own width: the
    // symbol box starts at x 11 and is 16 wide. An unknown symbol still keeps its column.
    EXPECT_EQ(MacScopeChoiceLabel::menuIcon(true, QStringLiteral("no.such.symbol"), true).actualSize(QSize(270, 16)),
        QSize(27, 16));
}

TEST(MacScopeChoiceLabelTest, DotAndSymbolAreDrawnWhereTheyBelong)
{
    // Answers whether at least one pixel in the area is not fully transparent. QRect's bottom()
    // and right() are the last row and column inside it, hence the <= in both loops.
    const auto opaqueIn = [](const QImage& image, QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    const QImage selected = MacScopeChoiceLabel::menuIcon(true, std::nullopt, false).pixmap(QSize(8, 16)).toImage();
    // The dot is looked for in columns 2 to 4 of rows 7 and 8, the middle of the 16 pixel height.
    EXPECT_TRUE(opaqueIn(selected, QRect(2, 7, 3, 2)));
    const QImage blank = MacScopeChoiceLabel::menuIcon(false, std::nullopt, false).pixmap(QSize(8, 16)).toImage();
    EXPECT_FALSE(opaqueIn(blank, blank.rect()));
    const QImage unknownSymbol
        = MacScopeChoiceLabel::menuIcon(true, QStringLiteral("no.such.symbol"), true).pixmap(QSize(27, 16)).toImage();
    EXPECT_TRUE(opaqueIn(unknownSymbol, QRect(2, 7, 3, 2)));
    // The selection dot does not depend on the symbol: with an unknown name the dot is drawn and
    // the box from x 11 stays empty.
    EXPECT_FALSE(opaqueIn(unknownSymbol, QRect(11, 0, 16, 16)));
    const QImage withSymbol = MacScopeChoiceLabel::menuIcon(false, QStringLiteral("star"), true).pixmap(QSize(27, 16)).toImage();
    EXPECT_FALSE(opaqueIn(withSymbol, QRect(0, 0, 8, 16)));
    EXPECT_TRUE(opaqueIn(withSymbol, QRect(11, 0, 16, 16)));
}

TEST(MacScopeChoiceLabelTest, SymbolsFitTheBoxWithoutBeingEnlarged)
{
    // A symbol smaller than the 16 x 16 box keeps its size and is centred: x = 11 + (16 - 12) / 2
    // = 13, y = (16 - 12) / 2 = 2.
    EXPECT_EQ(MacScopeChoiceLabel::symbolRect(QSizeF(12, 12)), QRectF(13, 2, 12, 12));
    // Larger symbols shrink by one factor for both sides. 32 x 16 is halved to 16 x 8 and sits at
    // y 4; 8 x 20 is scaled by 0.8 to 6.4 x 16.
    EXPECT_EQ(MacScopeChoiceLabel::symbolRect(QSizeF(32, 16)), QRectF(11, 4, 16, 8));
    EXPECT_EQ(MacScopeChoiceLabel::symbolRect(QSizeF(8, 20)), QRectF(11 + (16 - 6.4) / 2, 0, 6.4, 16));
}

TEST(MacSectionHeaderTest, TitleIsUpperCasedAndTheCountShownEvenZero)
{
    MacSectionHeader header(QStringLiteral("Unclear / other"), 0);
    EXPECT_EQ(header.shownTitle(), "UNCLEAR / OTHER");
    EXPECT_EQ(header.countText(), "0");
    EXPECT_EQ(header.accessibleName(), "UNCLEAR / OTHER 0");
    header.setCount(7);
    EXPECT_EQ(header.accessibleName(), "UNCLEAR / OTHER 7");
    // With this attribute Qt does not clear the widget before painting, so the header has to paint
    // its whole area itself.
    EXPECT_TRUE(header.testAttribute(Qt::WA_OpaquePaintEvent));

    // One element, read as a heading, unless it is hidden from assistive technology.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&header);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Heading);
    EXPECT_EQ(read->text(QAccessible::Name), "UNCLEAR / OTHER 7");
    MacSectionHeader hidden(QStringLiteral("Resolved"), 2);
    accessibility::setHidden(&hidden, true);
    QAccessibleInterface* hiddenRead = QAccessible::queryAccessibleInterface(&hidden);
    ASSERT_NE(hiddenRead, nullptr);
    EXPECT_TRUE(hiddenRead->state().invisible);
}

// The section headers fill with the list chrome's background, written over by their titles.

TEST(MacListHeadersScreenshot, LightAndDark)
{
    std::vector<QColor> fills;
    for (const bool dark : {false, true}) {
        // The override is set before the page is built and the palette read, so that the pixels
        // and the expected colour belong to the same appearance.
        Appearance::shared().setOverride(dark);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* trailing = new QWidget;
        auto* controls = new QHBoxLayout(trailing);
        controls->setContentsMargins(0, 0, 0, 0);
        auto* refresh = new MacRefreshButton(false, {});
        controls->addWidget(refresh);
        auto* navHeader = new MacListNavHeader(QStringLiteral("Threads"), trailing);
        auto* owed = new MacSectionHeader(QStringLiteral("Action owed"), 4);
        column->addWidget(navHeader);
        column->addWidget(owed);
        column->addWidget(new MacSectionHeader(QStringLiteral("Resolved"), 0));
        column->addStretch(1);
        page.resize(320, 160);
        const QString name = dark ? QStringLiteral("list-headers-dark") : QStringLiteral("list-headers-light");
        const QImage image = test::takeScreenshot(page, name);

        ASSERT_EQ(image.size(), QSize(320, 160));
        EXPECT_FALSE(test::isBlank(image));
        const QColor fill = Palette::panelBackground();
        // The header is a direct child of the page, and the image has the page's size, so its
        // geometry can be used as image coordinates.
        const QRect header = owed->geometry();
        EXPECT_EQ(test::hex(image.pixelColor(header.right() - 2, header.center().y())), test::hex(fill))
            << "dark " << dark;
        EXPECT_GT(test::pixelsUnlike(image, header, fill), 0) << "the header's title is drawn";
        const QWidget* title = navHeader->findChild<QWidget*>(QStringLiteral("list-nav-title"));
        // The title sits deeper in the navigation header, so its position has to be mapped to the
        // page first.
        const QRect titleArea(title->mapTo(&page, QPoint()), title->size());
        // The pixel in the page's corner stands for the navigation header's background, as the
        // column has no margins and this header comes first.
        EXPECT_GT(test::pixelsUnlike(image, titleArea, image.pixelColor(0, 0)), 0) << "the list title is drawn";
        fills.push_back(fill);
    }
    Appearance::shared().setOverride(std::nullopt);
    // Equal fills would mean that the override had no effect and one appearance was checked twice.
    EXPECT_NE(fills.front(), fills.back());
}

} // namespace
} // namespace keldra
