/*
 * One datum of a chart unit becomes a MarkForm, a plain description of where a mark sits and under
 * which labels. form() picks a builder by the unit's mark type, and the builder checks the kinds
 * of the datum's positions to decide which fields to fill. Combinations it has no typed form for
 * fall back to text or to zero, so a form comes back for each datum. ScientificMark only holds
 * references, so unit, datum and model must outlive it; colours and strokes are not settled here.
 */
#include "charts/ScientificMark.h"

namespace keldra {

namespace {

using Kind = PlotValue::Kind;

// False for an absent value, so a true result also lets the caller dereference it.
bool kindIs(const std::optional<PlotValue>& value, Kind kind)
{
    return value && value->kind() == kind;
}

PlotValue asText(const std::optional<PlotValue>& value)
{
    return PlotValue::category(plotText(value));
}

std::optional<StackMode> stackingMethod(const ChartUnitModel& unit)
{
    // MarkForm expresses "no stacking" as an absent value, so the unstacked mode must not be
    // passed through.
    return unit.stacking == StackMode::unstacked ? std::nullopt : std::optional<StackMode>(unit.stacking);
}

MarkForm formOf(MarkForm::Kind kind)
{
    MarkForm form;
    form.kind = kind;
    return form;
}

// The point and line forms share one table: typed where the kinds fit, text otherwise.
void placeTyped(MarkForm& form, const ChartMarkDatum& datum, const ChartModel& model)
{
    const std::optional<PlotValue>& x = datum.x;
    const std::optional<PlotValue>& y = datum.y;
    // The pairs kept typed are number with number, number with category, category with number and
    // date with number. Both positions switch together: a date x with a category y makes both
    // text, though either could stand alone.
    const bool typed = (kindIs(x, Kind::number) && (kindIs(y, Kind::number) || kindIs(y, Kind::category)))
        || (kindIs(x, Kind::category) && kindIs(y, Kind::number)) || (kindIs(x, Kind::date) && kindIs(y, Kind::number));
    form.x = Plottable{xLabel(model), typed ? *x : asText(x)};
    form.y = Plottable{yLabel(model), typed ? *y : asText(y)};
}

Plottable groupOf(const ChartMarkDatum& datum)
{
    // A datum without a group gets the empty name, so ungrouped data share one series.
    return Plottable{groupLabel(), PlotValue::category(datum.group.value_or(QString()))};
}

} // namespace

QString xLabel(const ChartModel& model) { return model.x.title.value_or(QStringLiteral("x")); }
QString yLabel(const ChartModel& model) { return model.y.title.value_or(QStringLiteral("y")); }
// Series and values share the colour title; only the word used without one differs. A title that
// is present but empty is kept.
QString seriesLabel(const ChartModel& model) { return model.colorTitle.value_or(QStringLiteral("Series")); }
QString valueLabel(const ChartModel& model) { return model.colorTitle.value_or(QStringLiteral("Value")); }
QString groupLabel() { return QStringLiteral("Group"); }

MarkForm ScientificMark::line() const
{
    MarkForm form = formOf(MarkForm::Kind::line);
    placeTyped(form, datum, model);
    form.series = groupOf(datum);
    return form;
}

MarkForm ScientificMark::point() const
{
    MarkForm form = formOf(MarkForm::Kind::point);
    placeTyped(form, datum, model);
    return form;
}

MarkForm ScientificMark::area() const
{
    // A band needs an x and two numeric ends: y 2 and y2 5 run from 2 to 5. It carries no
    // stacking, because its lower edge is given by the datum.
    if (!datum.x || !kindIs(datum.y, Kind::number) || !kindIs(datum.y2, Kind::number))
        return stackedArea();
    MarkForm form = formOf(MarkForm::Kind::area);
    form.x = Plottable{xLabel(model), *datum.x};
    form.yStart = Plottable{yLabel(model), *datum.y};
    form.yEnd = Plottable{yLabel(model), *datum.y2};
    form.series = groupOf(datum);
    return form;
}

MarkForm ScientificMark::stackedArea() const
{
    MarkForm form = formOf(MarkForm::Kind::area);
    form.stacking = stackingMethod(unit);
    form.series = groupOf(datum);
    // Here x keeps whatever kind it has; only y must be a number.
    if (kindIs(datum.y, Kind::number) && datum.x) {
        form.x = Plottable{xLabel(model), *datum.x};
        form.y = Plottable{yLabel(model), *datum.y};
        return form;
    }
    form.x = Plottable{xLabel(model), asText(datum.x)};
    // Reached with a numeric y only if x is absent, and that number is then kept. Any other y
    // counts as 0.
    form.y = Plottable{yLabel(model), PlotValue::number(kindIs(datum.y, Kind::number) ? datum.y->numberValue() : 0)};
    return form;
}

MarkForm ScientificMark::bar() const
{
    const std::optional<PlotValue>& x = datum.x;
    const std::optional<PlotValue>& y = datum.y;
    const QString xl = xLabel(model);
    const QString yl = yLabel(model);
    MarkForm form = formOf(MarkForm::Kind::bar);
    form.stacking = stackingMethod(unit);
    // The first matching branch wins. This one needs y to be absent; the ones below tell bars
    // apart by which side holds the number.
    if (kindIs(x, Kind::number) && !y) {
        form.x = Plottable{xl, *x};
    } else if (kindIs(x, Kind::number) && kindIs(y, Kind::number) && kindIs(datum.x2, Kind::number)) {
        // A bar with two x ends, as for a histogram bin: x 10, x2 20 and y 4 fill 10 to 20 across
        // and 0 to 4 up. Starting from a new form also discards the stacking set above.
        form = formOf(MarkForm::Kind::rectangle);
        form.xStart = Plottable{xl, *x};
        form.xEnd = Plottable{xl, *datum.x2};
        form.yStart = Plottable{yl, PlotValue::number(0)};
        form.yEnd = Plottable{yl, *y};
    } else if (kindIs(x, Kind::number) && (kindIs(y, Kind::date) || kindIs(y, Kind::category))) {
        form.x = Plottable{xl, *x};
        form.y = Plottable{yl, *y};
    } else if ((kindIs(x, Kind::category) || kindIs(x, Kind::date)) && kindIs(y, Kind::number)) {
        form.x = Plottable{xl, *x};
        form.y = Plottable{yl, *y};
        // A category x has no calendar unit, so the field stays absent for it.
        if (x->isDate())
            form.xUnit = unit.dateUnit;
    } else if (!x && kindIs(y, Kind::number)) {
        form.y = Plottable{yl, *y};
    } else {
        // Two numbers without an x2 also end here: x 3 and y 7 give a text position for 3 with a
        // bar of 7. A y that is not a number gives a bar of 0.
        form.x = Plottable{xl, asText(x)};
        form.y = Plottable{yl, PlotValue::number(kindIs(y, Kind::number) ? y->numberValue() : 0)};
    }
    return form;
}

MarkForm ScientificMark::rect() const
{
    const std::optional<PlotValue>& x = datum.x;
    const std::optional<PlotValue>& y = datum.y;
    const QString xl = xLabel(model);
    const QString yl = yLabel(model);
    MarkForm form = formOf(MarkForm::Kind::rectangle);
    if (kindIs(x, Kind::number) && kindIs(y, Kind::number)) {
        form.xStart = Plottable{xl, *x};
        // A missing far end repeats the near one, which leaves no extent on that side: x 1, x2 3
        // and y 5 span 1 to 3 across and 5 to 5 up.
        form.xEnd = Plottable{xl, kindIs(datum.x2, Kind::number) ? *datum.x2 : *x};
        form.yStart = Plottable{yl, *y};
        form.yEnd = Plottable{yl, kindIs(datum.y2, Kind::number) ? *datum.y2 : *y};
    } else if ((kindIs(x, Kind::category) && (kindIs(y, Kind::date) || kindIs(y, Kind::category)))
               || (kindIs(x, Kind::date) && kindIs(y, Kind::category))) {
        form.x = Plottable{xl, *x};
        form.y = Plottable{yl, *y};
    } else {
        // Pairs such as number with category or date with date are turned into text on both sides.
        form.x = Plottable{xl, asText(x)};
        form.y = Plottable{yl, asText(y)};
    }
    return form;
}

MarkForm ScientificMark::rule() const
{
    const std::optional<PlotValue>& x = datum.x;
    const std::optional<PlotValue>& y = datum.y;
    MarkForm form = formOf(MarkForm::Kind::rule);
    if (x && !y) {
        form.x = Plottable{xLabel(model), *x};
    } else if (x && kindIs(y, Kind::number)) {
        form.x = Plottable{xLabel(model), *x};
        // Without a numeric y2 the rule starts at zero: y 8 runs 0 to 8, and with y2 3 it runs 3
        // to 8.
        form.yStart = Plottable{yLabel(model), kindIs(datum.y2, Kind::number) ? *datum.y2 : PlotValue::number(0)};
        form.yEnd = Plottable{yLabel(model), *y};
    } else if (!x && (kindIs(y, Kind::number) || kindIs(y, Kind::date))) {
        form.y = Plottable{yLabel(model), *y};
    } else {
        // What remains, such as a category y, or x with a y that isn't a number, becomes a level
        // rule at 0 without an x.
        form.y = Plottable{yLabel(model), PlotValue::number(0)};
    }
    return form;
}

MarkForm ScientificMark::arc() const
{
    MarkForm form = formOf(MarkForm::Kind::sector);
    // A sector without an angle gets 0 instead of being left out.
    form.angle = Plottable{valueLabel(model), PlotValue::number(datum.theta.value_or(0))};
    form.innerRadius = unit.mark.innerRadius;
    return form;
}

MarkForm ScientificMark::form() const
{
    switch (unit.mark.type) {
    case VLMarkType::line:
        return line();
    case VLMarkType::area:
        return area();
    case VLMarkType::bar:
        return bar();
    case VLMarkType::rect:
        return rect();
    case VLMarkType::point:
        return point();
    case VLMarkType::rule:
        return rule();
    case VLMarkType::arc:
        // Leaves the switch for the shared return below, so a value outside the enumerators would
        // also give a sector.
        break;
    }
    return arc();
}

} // namespace keldra
