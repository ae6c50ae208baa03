/*
 * Checks which shape a mark takes for one datum and which value ends up on which axis or range
 * edge. Each table row is copied into a unit and a datum, ScientificMark combines them with the
 * chart model, and the result of form() is compared field by field. The second test changes one
 * unit and one datum step by step, so its checks depend on their order.
 */
#include "charts/ScientificMark.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

PlotValue n(double value) { return PlotValue::number(value); }
PlotValue c(const char* label) { return PlotValue::category(label); }
PlotValue d() { return PlotValue::date(utcMidnight(2024, 5, 2)); }

// Inputs come first, then the expected form. The four range edges default to nothing, so a row
// that leaves them out still checks that the form sets none.
struct Case {
    VLMarkType type;
    std::optional<PlotValue> x, x2, y, y2;
    MarkForm::Kind kind;
    std::optional<PlotValue> formX, formY;
    std::optional<PlotValue> xStart = std::nullopt, xEnd = std::nullopt, yStart = std::nullopt, yEnd = std::nullopt;
};

// Drops the label so that the table compares values alone; labels are checked in the second test.
std::optional<PlotValue> valueOf(const std::optional<Plottable>& plottable)
{
    return plottable ? std::optional<PlotValue>(plottable->value) : std::nullopt;
}

TEST(ScientificMarkTest, EachMarkTypePlacesEveryCombinationOfValueKinds)
{
    // Where y isn't a number, the line and point rows turn both values into category text: 1
    // against a date gives "1" and "May 2, 2024". A bar with numeric x and x2 becomes a rectangle
    // from 0 up to y, here 2.5 to 3.5 wide and 10 high; without x2 its x turns into the category
    // "2.5". Range ends are put in order, so the rule with y 3 and y2 1 runs from 1 to 3, and a
    // rule with no values sits at y 0.
    const Case cases[] = {
        {VLMarkType::line, n(1), {}, n(2), {}, MarkForm::Kind::line, n(1), n(2)},
        {VLMarkType::line, d(), {}, c("a"), {}, MarkForm::Kind::line, c("May 2, 2024"), c("a")},
        {VLMarkType::point, c("a"), {}, n(2), {}, MarkForm::Kind::point, c("a"), n(2)},
        {VLMarkType::point, n(1), {}, d(), {}, MarkForm::Kind::point, c("1"), c("May 2, 2024")},
        {VLMarkType::bar, n(2.5), n(3.5), n(10), {}, MarkForm::Kind::rectangle, {}, {}, n(2.5), n(3.5), n(0), n(10)},
        {VLMarkType::bar, n(2.5), {}, n(10), {}, MarkForm::Kind::bar, c("2.5"), n(10)},
        {VLMarkType::bar, {}, {}, n(10), {}, MarkForm::Kind::bar, {}, n(10)},
        {VLMarkType::bar, n(1), {}, {}, {}, MarkForm::Kind::bar, n(1), {}},
        {VLMarkType::bar, c("a"), {}, c("b"), {}, MarkForm::Kind::bar, c("a"), n(0)},
        {VLMarkType::rect, n(1), {}, n(2), {}, MarkForm::Kind::rectangle, {}, {}, n(1), n(1), n(2), n(2)},
        {VLMarkType::rect, c("a"), {}, c("b"), {}, MarkForm::Kind::rectangle, c("a"), c("b")},
        {VLMarkType::rect, n(1), {}, c("b"), {}, MarkForm::Kind::rectangle, c("1"), c("b")},
        {VLMarkType::rule, n(1), {}, {}, {}, MarkForm::Kind::rule, n(1), {}},
        {VLMarkType::rule, c("a"), {}, n(3), n(1), MarkForm::Kind::rule, c("a"), {}, {}, {}, n(1), n(3)},
        {VLMarkType::rule, {}, {}, n(3), {}, MarkForm::Kind::rule, {}, n(3)},
        {VLMarkType::rule, {}, {}, {}, {}, MarkForm::Kind::rule, {}, n(0)},
        {VLMarkType::area, n(1), {}, n(2), n(5), MarkForm::Kind::area, n(1), {}, {}, {}, n(2), n(5)},
        {VLMarkType::area, n(1), {}, n(2), {}, MarkForm::Kind::area, n(1), n(2)},
    };
    const ChartModel model;
    for (const Case& test : cases) {
        // A new unit and datum for each row keep values from one row out of the next.
        ChartUnitModel unit;
        unit.mark.type = test.type;
        ChartMarkDatum datum;
        datum.x = test.x;
        datum.x2 = test.x2;
        datum.y = test.y;
        datum.y2 = test.y2;
        const MarkForm form = ScientificMark{unit, datum, model}.form();
        // The name leaves out x2 and y2, so the two bar rows at 2.5 and 10 print alike; the
        // expected kind tells them apart.
        const std::string name = toRaw(test.type).toStdString() + " " + plotText(test.x).toStdString() + "/"
            + plotText(test.y).toStdString();
        EXPECT_EQ(form.kind, test.kind) << name;
        EXPECT_EQ(valueOf(form.x), test.formX) << name;
        EXPECT_EQ(valueOf(form.y), test.formY) << name;
        EXPECT_EQ(valueOf(form.xStart), test.xStart) << name;
        EXPECT_EQ(valueOf(form.xEnd), test.xEnd) << name;
        EXPECT_EQ(valueOf(form.yStart), test.yStart) << name;
        EXPECT_EQ(valueOf(form.yEnd), test.yEnd) << name;
    }
}

TEST(ScientificMarkTest, LinesCarryTheirGroupAndArcsTheirAngle)
{
    ChartModel model;
    model.y.title = QStringLiteral("Sales");
    ChartUnitModel unit;
    unit.mark.type = VLMarkType::line;
    ChartMarkDatum datum;
    datum.x = n(1);
    datum.y = n(2);
    const MarkForm line = ScientificMark{unit, datum, model}.form();
    // A datum without a group still gets a series, with an empty category. The y label comes from
    // the axis title, and x, which has no title here, falls back to "x".
    EXPECT_EQ(line.series, (Plottable{"Group", c("")}));
    EXPECT_EQ(line.y->label, "Sales");
    EXPECT_EQ(line.x->label, "x");

    unit.mark.type = VLMarkType::arc;
    unit.mark.innerRadius = 40;
    const MarkForm arc = ScientificMark{unit, datum, model}.form();
    EXPECT_EQ(arc.kind, MarkForm::Kind::sector);
    // No angle was set on the datum, so the sector gets 0 and doesn't borrow the y value of 2 left
    // from the line.
    EXPECT_EQ(arc.angle, (Plottable{"Value", n(0)}));
    EXPECT_EQ(arc.innerRadius, 40);

    unit.mark.type = VLMarkType::bar;
    unit.dateUnit = CalendarComponent::month;
    // The date has to replace the numeric x here, so that the month unit has a date to apply to.
    datum.x = d();
    EXPECT_EQ((ScientificMark{unit, datum, model}.form().xUnit), CalendarComponent::month);
}

} // namespace
} // namespace keldra
