// The participants flow: rows by width, vertical centring, and the last widget filling its row.

#include "ui/ParticipantsFlow.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

namespace keldra {
namespace {

using Row = ParticipantsFlow::Row;

// The same gap separates widgets in a row and rows from each other, and the expected numbers below
// are worked out from it.
constexpr int gap = 6;

// Calls the static row and measure functions on bare sizes, so no widgets are needed.
TEST(ParticipantsFlowTest, RowsBreakWhereTheNextWidgetWouldCrossTheWidth)
{
    const QSize chip(60, 20);
    struct Case {
        const char* name;
        std::vector<QSize> sizes;
        // std::nullopt means no limit on the width, so nothing ever wraps.
        std::optional<int> width;
        // Each row gives the indexes it holds, its top, its width and its height.
        std::vector<Row> rows;
        QSize measured;
    };
    // Three chips need 60 + 6 + 60 + 6 + 60 = 192, so 191 pushes the third down to 20 + 6 = 26. A
    // given width is returned as it is, even when a row is wider; an open one gives the row's own
    // width. No widgets still make one empty row. The largest int guards against adding to the
    // width, which would overflow.
    const std::vector<Case> cases{
        {"nothing", {}, 200, {Row{{}, 0, 0, 0}}, QSize(200, 0)},
        {"nothing, open width", {}, std::nullopt, {Row{{}, 0, 0, 0}}, QSize(0, 0)},
        {"exact fit stays", {chip, chip, chip}, 192, {Row{{0, 1, 2}, 0, 192, 20}}, QSize(192, 20)},
        {"one point less breaks", {chip, chip, chip}, 191, {Row{{0, 1}, 0, 126, 20}, Row{{2}, 26, 60, 20}}, QSize(191, 46)},
        {"too wide sits alone", {QSize(250, 30), chip}, 200, {Row{{0}, 0, 250, 30}, Row{{1}, 36, 60, 20}}, QSize(200, 56)},
        {"tallest sets the row", {chip, QSize(40, 32), chip}, 120, {Row{{0, 1}, 0, 106, 32}, Row{{2}, 38, 60, 20}}, QSize(120, 58)},
        {"open width is one row", {chip, chip, chip, chip}, std::nullopt, {Row{{0, 1, 2, 3}, 0, 258, 20}}, QSize(258, 20)},
        {"largest width", {chip, chip}, std::numeric_limits<int>::max(), {Row{{0, 1}, 0, 126, 20}},
         QSize(std::numeric_limits<int>::max(), 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParticipantsFlow::rows(c.sizes, c.width, gap), c.rows) << c.name;
        EXPECT_EQ(ParticipantsFlow::measure(c.sizes, c.width, gap), c.measured) << c.name;
    }
}

TEST(ParticipantsFlowTest, WidgetsAreCentredInTheirRowAndTheLastFillsItsRow)
{
    // The area starts away from the origin, so a frame that forgot the offset would be wrong in
    // both directions.
    const QRect area(10, 5, 300, 100);
    struct Case {
        const char* name;
        std::vector<QSize> sizes;
        bool fillsLast;
        std::vector<QRect> frames;
    };
    // In the first case the row is 32 high, so a 20 high widget sits at 5 + (32 - 20) / 2 = 11. In
    // the second the field starts at 142 and runs to the area's end at 310, which makes it 168
    // wide. Filling can widen the last widget but not shrink it: 320 stays 320 in an area of 300.
    const std::vector<Case> cases{
        {"centred", {QSize(60, 20), QSize(60, 32)}, false, {QRect(10, 11, 60, 20), QRect(76, 5, 60, 32)}},
        {"field takes the rest", {QSize(60, 20), QSize(60, 20), QSize(140, 24)}, true,
         {QRect(10, 7, 60, 20), QRect(76, 7, 60, 20), QRect(142, 5, 168, 24)}},
        {"field on a row of its own", {QSize(120, 20), QSize(120, 20), QSize(140, 24)}, true,
         {QRect(10, 5, 120, 20), QRect(136, 5, 120, 20), QRect(10, 31, 300, 24)}},
        {"never narrowed", {QSize(320, 24)}, true, {QRect(10, 5, 320, 24)}},
        {"without fill", {QSize(60, 20), QSize(140, 24)}, false, {QRect(10, 7, 60, 20), QRect(76, 5, 140, 24)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParticipantsFlow::frames(c.sizes, area, gap, c.fillsLast), c.frames) << c.name;
}

// A fixed-size stand-in for a chip or a field.
class SizedBlock : public QWidget {
public:
    SizedBlock(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
    // A plain QWidget without a layout has no valid size hint, so the layout gets its size from
    // here.
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

TEST(ParticipantsFlowTest, HiddenWidgetsTakeNoPlace)
{
    QWidget host;
    // The layout and the blocks belong to host, which deletes them when it goes out of scope.
    auto* flow = new ParticipantsFlow(gap, true, &host);
    auto* first = new SizedBlock(QSize(60, 20), &host);
    auto* hidden = new SizedBlock(QSize(60, 20), &host);
    auto* field = new SizedBlock(QSize(140, 20), &host);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* widget : {static_cast<QWidget*>(first), static_cast<QWidget*>(hidden), static_cast<QWidget*>(field)})
        flow->addWidget(widget);
    // Host is never shown, so isVisible() is false for all three blocks. The explicit hide() is
    // what sets this one apart.
    hidden->hide();
    // The two remaining blocks need 60 + 6 + 140 = 206, one row of 20. One less wraps to 20 + 6 +
    // 20 = 46. Counting the hidden block would need 272.
    EXPECT_EQ(flow->heightForWidth(206), 20);
    EXPECT_EQ(flow->heightForWidth(205), 46);
    flow->setGeometry(QRect(0, 0, 300, 50));
    // The field starts right after the first block and its gap, at 66, and fills the remaining 300
    // - 66 = 234.
    EXPECT_EQ(field->geometry(), QRect(66, 0, 234, 20));
}

} // namespace
} // namespace keldra
