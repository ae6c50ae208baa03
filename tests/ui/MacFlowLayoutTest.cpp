/*
 * Checks a layout that sets widgets side by side and starts a new line when the next would cross
 * the width, and a card that draws a border around its content. Boxes with a fixed size hint make
 * each expected position plain arithmetic with a spacing of 6 both between neighbours and between
 * lines. The same arithmetic has to hold for the height the layout reports, for the geometry it
 * sets and for a host placed inside another layout.
 */
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MacDetailCard.h"
#include "ui/MacFlowLayout.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace keldra {
namespace {

// A widget that asks for exactly its size.
class FixedBox : public QWidget {
public:
    FixedBox(QSize size, QWidget* parent)
        : QWidget(parent)
        , size_(size)
    {
    }
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// One layout run: the widgets' sizes in the order they are added, the top left corner expected for
// each, and the height of all lines together. The two vectors must be equally long, since they are
// read by one index.
struct FlowCase {
    const char* name;
    int width;
    std::vector<QSize> sizes;
    std::vector<QPoint> origins;
    int height;
};

TEST(MacFlowLayoutTest, PlacesEachWidgetAtItsSizeAndWrapsWhenTheNextWouldCrossTheWidth)
{
    // In the first case three tags end at 60 + 6 + 60 + 6 + 60 = 192, within 200. A fourth would
    // end at 258, so it starts a line at y = 20 + 6 = 26 and the height is 26 + 20 = 46. No
    // spacing counts after the last widget of a line: 30 + 6 + 30 = 66 still fits 66.
    const FlowCase cases[] = {
        {"four tags in 200", 200, {{60, 20}, {60, 20}, {60, 20}, {60, 20}}, {{0, 0}, {66, 0}, {132, 0}, {0, 26}}, 46},
        {"one line", 100, {{30, 10}, {30, 12}}, {{0, 0}, {36, 0}}, 12},
        {"exact fit stays", 66, {{30, 10}, {30, 10}}, {{0, 0}, {36, 0}}, 10},
        {"one point over wraps", 65, {{30, 10}, {30, 10}}, {{0, 0}, {0, 16}}, 26},
        {"line as high as its tallest", 70, {{30, 20}, {30, 8}, {30, 10}}, {{0, 0}, {36, 0}, {0, 26}}, 36},
        {"too wide alone keeps its line", 20, {{50, 10}, {50, 10}}, {{0, 0}, {0, 16}}, 26},
        {"nothing", 100, {}, {}, 0},
    };
    for (const FlowCase& flow : cases) {
        SCOPED_TRACE(flow.name);
        QWidget host;
        auto* layout = new MacFlowLayout(6, &host);
        std::vector<QWidget*> boxes;
        for (const QSize& size : flow.sizes) {
            boxes.push_back(new FixedBox(size, &host));
            layout->addWidget(boxes.back());
        }
        // The height is asked for before any geometry is set, so it must come from the width
        // alone.
        EXPECT_EQ(layout->heightForWidth(flow.width), flow.height);
        layout->setGeometry(QRect(0, 0, flow.width, flow.height));
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i]->geometry(), QRect(flow.origins[i], flow.sizes[i])) << i;
        }
    }
}

TEST(MacFlowLayoutTest, HiddenWidgetsTakeNoRoomAndTheHostGrowsWithItsLines)
{
    QWidget host;
    auto* layout = new MacFlowLayout(6, &host);
    auto* first = new FixedBox({40, 10}, &host);
    auto* hidden = new FixedBox({40, 10}, &host);
    auto* last = new FixedBox({40, 10}, &host);
    for (QWidget* box : {first, hidden, last})
        layout->addWidget(box);
    hidden->hide();
    // The two shown boxes take 40 + 6 + 40 = 86. Had the hidden one kept its place, even just its
    // spacing, the width would be larger.
    EXPECT_EQ(layout->sizeHint(), QSize(86, 10));
    EXPECT_EQ(layout->heightForWidth(86), 10);
    // One point less than both need, so the second wraps: 10 + 6 + 10 = 26.
    EXPECT_EQ(layout->heightForWidth(85), 26);
    EXPECT_TRUE(host.hasHeightForWidth());
}

// A tag wider than the lines keeps the width they are given: it stands alone on its line and
// sticks out of it, and what holds the lines does not widen for it.
TEST(MacFlowLayoutTest, AWidgetWiderThanTheLinesSticksOutWithoutWideningItsHolder)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget(&window);
    auto* layout = new MacFlowLayout(6, host);
    auto* wide = new FixedBox({120, 10}, host);
    auto* next = new FixedBox({30, 10}, host);
    layout->addWidget(wide);
    layout->addWidget(next);
    column->addWidget(host);
    window.resize(80, 100);
    window.show();
    // Lays the column out at once, so the geometry read below does not wait for a layout event.
    column->activate();
    EXPECT_EQ(window.width(), 80);
    EXPECT_EQ(host->width(), 80);
    EXPECT_EQ(wide->geometry(), QRect(0, 0, 120, 10));
    // The wide box still takes the whole first line, so the next one starts at y = 10 + 6 = 16,
    // though it would fit 80 by itself.
    EXPECT_EQ(next->geometry(), QRect(0, 16, 30, 10));
}

TEST(MacDetailCardTest, DrawsTheCardBackgroundInsideItsBorderInBothAppearances)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        Appearance::shared().setOverride(dark);
        MacDetailCard card;
        auto* text = new QLabel(QStringLiteral("Decisions"));
        card.addContent(text);
        card.resize(240, 80);
        const QImage image = test::takeScreenshot(card, dark ? "detail-card-dark" : "detail-card-light");
        EXPECT_EQ(test::hex(image.pixelColor(120, 75)), test::hex(Palette::cardBackground()));
        EXPECT_EQ(test::hex(image.pixelColor(120, image.height() - 1)), test::hex(Palette::cardBorder()));
        EXPECT_EQ(text->geometry().topLeft(), QPoint(16, 16));
    }
    // The appearance is shared by the whole process, so an override left behind would reach the
    // tests that run after this one.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
