/*
 * Turns a chart model into coloured shapes for a plot of a given size, in two stages. The first,
 * run once when a PreparedChart is built, places and styles the marks, stacks bars and areas, and
 * settles the axis scales and colour range. The second maps those values to plot coordinates and
 * may run again for each new size. A unit goes one of two ways: datum by datum through markItems,
 * or as one set of points through vectorizedLayers. Both stages share the Builder's scene, which
 * carries the scales and colour range from one draw to the next.
 */
#include "charts/ChartScene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace keldra {

namespace {

// Share of its band a mark covers: a band of 50 leaves the mark 40 wide and a gap of 10.
constexpr double bandFill = 0.8;

// One datum's mark with the interval its stack gives it along the value axis.
struct PlacedMark {
    int unitIndex = 0;
    Styled styled;
    // At most one of the two intervals is set. They hold data values, or fractions of the stack's
    // total once normalized.
    std::optional<std::pair<double, double>> stackY;
    std::optional<std::pair<double, double>> stackX;
};

bool isBarOrArea(const MarkForm& form)
{
    return form.kind == MarkForm::Kind::bar || form.kind == MarkForm::Kind::area;
}

// Bars and areas of equal position stack their values: positives upwards, negatives downwards,
// or scaled to the whole range when normalized.
void stack(std::vector<PlacedMark>& marks)
{
    struct Sums {
        double positive = 0;
        double negative = 0;
    };
    // Vertical stacks are keyed by x and horizontal ones by y. The unit is not part of the key, so
    // marks of several units at one position share a stack.
    std::unordered_map<PlotValue, Sums, PlotValueHash> vertical, horizontal;
    for (PlacedMark& mark : marks) {
        const MarkForm& form = mark.styled.content;
        if (!isBarOrArea(form) || !form.stacking)
            continue;
        // When both values are numbers this branch wins, so the stack is vertical.
        if (form.x && form.y && form.y->value.isNumber()) {
            Sums& sums = vertical[form.x->value];
            const double v = form.y->value.numberValue();
            // The reference lets the addition below move the running sum: 3, 5 and -2 at one
            // position get 0 to 3, 3 to 8 and 0 to -2.
            double& base = v >= 0 ? sums.positive : sums.negative;
            mark.stackY = std::pair(base, base + v);
            base += v;
        } else if (form.x && form.y && form.x->value.isNumber()) {
            Sums& sums = horizontal[form.y->value];
            const double v = form.x->value.numberValue();
            double& base = v >= 0 ? sums.positive : sums.negative;
            mark.stackX = std::pair(base, base + v);
            base += v;
        }
    }
    // Scaling waits for a second pass because a stack's total is known only after its last mark.
    for (PlacedMark& mark : marks) {
        const MarkForm& form = mark.styled.content;
        if (form.stacking != StackMode::normalized)
            continue;
        const auto scaled = [](std::pair<double, double>& interval, const Sums& sums) {
            // The negative sum is at or below 0, so subtracting it adds magnitudes: with 3, 5 and
            // -2 the total is 10, and 3 to 8 becomes 0.3 to 0.8. A total of 0 leaves the interval
            // alone, which avoids dividing by it.
            const double total = sums.positive - sums.negative;
            if (total > 0)
                interval = {interval.first / total, interval.second / total};
        };
        if (mark.stackY)
            scaled(*mark.stackY, vertical[form.x->value]);
        if (mark.stackX)
            scaled(*mark.stackX, horizontal[form.y->value]);
    }
}

void addValue(AxisExtent& extent, const std::optional<Plottable>& plottable)
{
    if (plottable)
        extent.values.push_back(plottable->value);
}

void addInterval(AxisExtent& extent, const std::optional<std::pair<double, double>>& interval)
{
    if (interval) {
        extent.values.push_back(PlotValue::number(interval->first));
        extent.values.push_back(PlotValue::number(interval->second));
    }
}

// Reduces a point set to its extremes, so each axis gets two values however many points there are:
// (1, 5) and (4, 2) give x 1 and 4, y 2 and 5. An empty set adds nothing and must return before
// front() is read.
void addPoints(AxisExtent& xs, AxisExtent& ys, const VectorizedPoints::Points& points)
{
    if (const auto* numbers = std::get_if<std::vector<VectorizedPoints::Point>>(&points)) {
        if (numbers->empty())
            return;
        double lowX = numbers->front().x, highX = lowX, lowY = numbers->front().y, highY = lowY;
        for (const VectorizedPoints::Point& p : *numbers) {
            lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
            lowY = std::min(lowY, p.y), highY = std::max(highY, p.y);
        }
        xs.values.insert(xs.values.end(), {PlotValue::number(lowX), PlotValue::number(highX)});
        ys.values.insert(ys.values.end(), {PlotValue::number(lowY), PlotValue::number(highY)});
        return;
    }
    const auto& dates = std::get<std::vector<VectorizedPoints::DatePoint>>(points);
    if (dates.empty())
        return;
    Timestamp lowX = dates.front().x, highX = lowX;
    double lowY = dates.front().y, highY = lowY;
    for (const VectorizedPoints::DatePoint& p : dates) {
        lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
        lowY = std::min(lowY, p.y), highY = std::max(highY, p.y);
    }
    xs.values.insert(xs.values.end(), {PlotValue::date(lowX), PlotValue::date(highX)});
    ys.values.insert(ys.values.end(), {PlotValue::number(lowY), PlotValue::number(highY)});
}

QPainterPath interpolatedPath(const std::vector<QPointF>& points, MarkInterpolation interpolation)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front());
    // Two points have no inner tangent to smooth, so they take the straight line below.
    if (interpolation == MarkInterpolation::monotone && points.size() > 2) {
        // Monotone cubic (Fritsch–Carlson): no overshoot between points.
        const std::size_t n = points.size();
        std::vector<double> slopes(n - 1), tangents(n);
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // Two points at the same x would divide by zero; they count as flat.
            const double dx = points[i + 1].x() - points[i].x();
            slopes[i] = dx == 0 ? 0 : (points[i + 1].y() - points[i].y()) / dx;
        }
        tangents[0] = slopes[0];
        tangents[n - 1] = slopes[n - 2];
        // A tangent is 0 where the slope changes sign or is flat, which keeps peaks and dips on
        // their points. Otherwise it is the harmonic mean of the neighbouring slopes, which leans
        // to the smaller: 1 and 3 give 1.5.
        for (std::size_t i = 1; i + 1 < n; ++i)
            tangents[i] = slopes[i - 1] * slopes[i] <= 0 ? 0 : 2 / (1 / slopes[i - 1] + 1 / slopes[i]);
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double third = (points[i + 1].x() - points[i].x()) / 3;
            path.cubicTo(QPointF(points[i].x() + third, points[i].y() + tangents[i] * third),
                         QPointF(points[i + 1].x() - third, points[i + 1].y() - tangents[i + 1] * third), points[i + 1]);
        }
        return path;
    }
    // From (0, 0) to (10, 5), stepAfter turns at (10, 0) and stepBefore at (0, 5); other modes go
    // straight. A single point leaves only the starting move.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (interpolation == MarkInterpolation::stepAfter)
            path.lineTo(points[i].x(), points[i - 1].y());
        else if (interpolation == MarkInterpolation::stepBefore)
            path.lineTo(points[i - 1].x(), points[i].y());
        path.lineTo(points[i]);
    }
    return path;
}

} // namespace

// Prepares once in its constructor and then draws any number of times. It refers to the model and
// holds pointers into it, so the model's units and data must stay in place as long as the builder
// lives.
class PreparedChart::Builder {
public:
    Builder(const ChartModel& model, const MarkColors& colors) : model_(model), colors_(colors) { prepare(colors); }

    const AxisScales& scales() const { return scene_.scales; }

    // Lays the placed marks out for a plot of that size.
    ChartScene draw(QSizeF plotSize)
    {
        // The size must be stored first: px, py and the automatic bar width read it.
        scene_.plotSize = plotSize;
        width_ = plotSize.width();
        height_ = plotSize.height();
        autoWidth(marks_);
        // The order of these steps is the order of the primitives in the scene.
        drawLinesAndAreas(marks_);
        for (const PlacedMark& mark : marks_)
            drawMark(mark);
        drawSectors();
        for (const VectorizedLayer& layer : layers_)
            drawLayer(layer, colors_);
        // The finished scene is moved out, so the next draw gets a fresh one with the same scales
        // and colour range and no primitives.
        ChartScene drawn = std::move(scene_);
        scene_ = ChartScene{drawn.scales, {}, {}, drawn.colorLower, drawn.colorUpper};
        return drawn;
    }

private:
    // Places every mark, kind by kind, and settles the scales; nothing is drawn yet.
    void prepare(const MarkColors& colors)
    {
        std::vector<PlacedMark>& marks = marks_;
        // This order of kinds is also the order in which marks stack, areas before bars, and in
        // which drawMark receives them.
        for (const VLMarkType type : {VLMarkType::line, VLMarkType::area, VLMarkType::bar, VLMarkType::rect,
                                      VLMarkType::point, VLMarkType::rule, VLMarkType::arc})
            for (const MarkItem& item : markItems(model_, type)) {
                MarkForm form = ScientificMark{*item.unit, *item.datum, model_}.form();
                // The unit pointer leads into the model's own vector, so the subtraction gives its
                // index.
                marks.push_back(PlacedMark{int(item.unit - model_.units.data()),
                                           Styled::make(std::move(form), *item.unit, *item.datum, model_, colors), {}, {}});
            }
        // Stacking comes before the scales, which have to cover the stacked intervals and not the
        // single values.
        stack(marks);
        layers_ = vectorizedLayers(model_);
        scaleFor(marks, layers_);
        colorRange();
    }

    void scaleFor(const std::vector<PlacedMark>& marks, const std::vector<VectorizedLayer>& layers)
    {
        AxisExtent xs, ys;
        for (const PlacedMark& mark : marks) {
            const MarkForm& form = mark.styled.content;
            // Once a bar or area has been seen the flag stays set, for both axes alike.
            xs.fromZero = ys.fromZero = xs.fromZero || isBarOrArea(form);
            // A stacked mark counts by its interval: 3 and 5 on top of each other take the axis to
            // 8, not 5.
            if (mark.stackX)
                addInterval(xs, mark.stackX);
            else
                addValue(xs, form.x);
            if (mark.stackY)
                addInterval(ys, mark.stackY);
            else
                addValue(ys, form.y);
            addValue(xs, form.xStart), addValue(xs, form.xEnd);
            addValue(ys, form.yStart), addValue(ys, form.yEnd);
        }
        for (const VectorizedLayer& layer : layers)
            addPoints(xs, ys, layer.points);
        scene_.scales = AxisScales::make(model_, xs, ys);
    }

    void colorRange()
    {
        // Empty until the first finite value, so that 0 does not enter the range by itself;
        // without any value the range becomes 0 to 1.
        std::optional<double> low, high;
        for (const ChartUnitModel& unit : model_.units)
            for (const ChartMarkDatum& datum : unit.data)
                if (datum.colorValue && std::isfinite(*datum.colorValue)) {
                    low = std::min(low.value_or(*datum.colorValue), *datum.colorValue);
                    high = std::max(high.value_or(*datum.colorValue), *datum.colorValue);
                }
        scene_.colorLower = low.value_or(0);
        scene_.colorUpper = high.value_or(1);
    }

    // Bars on a continuous axis share the width the distinct positions leave them.
    void autoWidth(const std::vector<PlacedMark>& marks)
    {
        std::unordered_set<PlotValue, PlotValueHash> xs, ys;
        for (const PlacedMark& mark : marks)
            if (mark.styled.content.kind == MarkForm::Kind::bar || mark.styled.content.kind == MarkForm::Kind::rectangle) {
                if (mark.styled.content.x)
                    xs.insert(mark.styled.content.x->value);
                if (mark.styled.content.y)
                    ys.insert(mark.styled.content.y->value);
            }
        // A width of 300 with 5 positions gives 300 / 6 * 0.7 = 35; with 1 position the 105 is cut
        // to 40. No position counts as one.
        barWidth_ = std::clamp(width_ / double(std::max<std::size_t>(xs.size(), 1) + 1) * 0.7, 1.0, 40.0);
        barHeight_ = std::clamp(height_ / double(std::max<std::size_t>(ys.size(), 1) + 1) * 0.7, 1.0, 40.0);
    }

    std::optional<double> px(const PlotValue& value) const
    {
        const std::optional<double> f = scene_.scales.x.fraction(value);
        return f ? std::optional<double>(*f * width_) : std::nullopt;
    }

    // Flipped because y grows downwards: fraction 0.25 of a height of 200 lands at 150.
    std::optional<double> py(const PlotValue& value) const
    {
        const std::optional<double> f = scene_.scales.y.fraction(value);
        return f ? std::optional<double>((1 - *f) * height_) : std::nullopt;
    }

    std::optional<double> px(const std::optional<Plottable>& p) const { return p ? px(p->value) : std::nullopt; }
    std::optional<double> py(const std::optional<Plottable>& p) const { return p ? py(p->value) : std::nullopt; }
    std::optional<double> pxNumber(double v) const { return px(PlotValue::number(v)); }
    std::optional<double> pyNumber(double v) const { return py(PlotValue::number(v)); }

    // Half the width a mark takes across an axis: the band's share, else the automatic width.
    double halfAcross(const ChartScale& scale, double length, double automatic) const
    {
        // The band's share is a fraction of the axis: 0.25 of 400 gives a half width of 40.
        return scale.type == ChartScale::Type::band ? scale.bandWidth() * length * bandFill / 2 : automatic / 2;
    }

    QColor colorOf(const Styled& styled) const
    {
        switch (styled.foreground.kind) {
        case MarkForeground::Kind::bySeries:
            return scene_.scales.seriesColor(styled.foreground.series);
        case MarkForeground::Kind::byValue: {
            const double span = scene_.colorUpper - scene_.colorLower;
            // With a range of 10 to 30, 15 sits at 0.25 of the ramp. When every value is the same
            // the range has no span, and the middle of the ramp is used to avoid a division by
            // zero.
            return chartRampColor(span > 0 ? (styled.foreground.value - scene_.colorLower) / span : 0.5);
        }
        case MarkForeground::Kind::fixed:
            break;
        }
        return styled.foreground.color;
    }

    void add(ScenePrimitive::Shape shape, const Styled& styled, QRectF rect, QPainterPath path = {})
    {
        scene_.primitives.push_back(ScenePrimitive{shape, rect, std::move(path), colorOf(styled), styled.opacity, styled.stroke});
    }

    void addSymbol(const Styled& styled, double x, double y)
    {
        // The symbol size is an area, so its root is the diameter: 36 gives 6. Sizes of 0 or less
        // add no primitive.
        const double diameter = std::sqrt(std::max(styled.symbolSize, 0.0));
        if (diameter > 0)
            add(ScenePrimitive::Shape::symbol, styled, QRectF(x - diameter / 2, y - diameter / 2, diameter, diameter));
    }

    void addRect(const Styled& styled, double left, double top, double right, double bottom)
    {
        // Callers may pass corners in either order, as bars with negative values do; a rectangle
        // of negative size is turned round here.
        add(ScenePrimitive::Shape::rect, styled, QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    }

    void addSegment(const Styled& styled, QPointF from, QPointF to)
    {
        QPainterPath path(from);
        path.lineTo(to);
        add(ScenePrimitive::Shape::stroke, styled, {}, std::move(path));
    }

    // Lines and areas join their marks per unit and series, in the marks' order.
    void drawLinesAndAreas(const std::vector<PlacedMark>& marks)
    {
        // Ordered maps give a repeatable order by unit, then series text; marks without a series
        // share the empty text. The pointers stay valid because the marks do not change during a
        // draw.
        std::map<std::pair<int, QString>, std::vector<const PlacedMark*>> lines, areas;
        for (const PlacedMark& mark : marks) {
            const MarkForm& form = mark.styled.content;
            const QString series = form.series ? plotText(form.series->value) : QString();
            if (form.kind == MarkForm::Kind::line)
                lines[{mark.unitIndex, series}].push_back(&mark);
            else if (form.kind == MarkForm::Kind::area)
                areas[{mark.unitIndex, series}].push_back(&mark);
        }
        // A group exists only through a push_back, so front() is valid in drawLine and drawArea.
        for (const auto& [key, members] : lines)
            drawLine(members);
        for (const auto& [key, members] : areas)
            drawArea(members);
    }

    void drawLine(const std::vector<const PlacedMark*>& members)
    {
        std::vector<QPointF> points;
        for (const PlacedMark* mark : members) {
            const std::optional<double> x = px(mark->styled.content.x);
            const std::optional<double> y = py(mark->styled.content.y);
            // A mark that cannot be placed is left out, and the line joins its neighbours
            // directly.
            if (x && y) {
                points.emplace_back(*x, *y);
                addSymbol(mark->styled, *x, *y);
            }
        }
        const Styled& first = members.front()->styled;
        add(ScenePrimitive::Shape::stroke, first, {}, interpolatedPath(points, first.interpolation));
    }

    void drawArea(const std::vector<const PlacedMark*>& members)
    {
        std::vector<QPointF> top, base;
        for (const PlacedMark* mark : members) {
            const MarkForm& form = mark->styled.content;
            const std::optional<double> x = px(form.x);
            std::optional<double> y0, y1;
            // The base comes from the stack, else from an explicit range, else from 0.
            if (mark->stackY) {
                y0 = pyNumber(mark->stackY->first), y1 = pyNumber(mark->stackY->second);
            } else if (form.yStart) {
                y0 = py(form.yStart), y1 = py(form.yEnd);
            } else {
                y0 = pyNumber(0), y1 = py(form.y);
            }
            if (x && y0 && y1) {
                top.emplace_back(*x, *y1);
                base.emplace_back(*x, *y0);
            }
        }
        if (top.empty())
            return;
        const Styled& first = members.front()->styled;
        QPainterPath path = interpolatedPath(top, first.interpolation);
        // The outline runs along the top and back along the base, so the base has to be reversed
        // before it is joined; otherwise the connecting edges would cross the area.
        std::reverse(base.begin(), base.end());
        path.connectPath(interpolatedPath(base, first.interpolation));
        path.closeSubpath();
        add(ScenePrimitive::Shape::fill, first, {}, std::move(path));
    }

    void drawMark(const PlacedMark& mark)
    {
        const Styled& styled = mark.styled;
        const MarkForm& form = styled.content;
        switch (form.kind) {
        // Already drawn as groups by drawLinesAndAreas.
        case MarkForm::Kind::line:
        case MarkForm::Kind::area:
            break;
        case MarkForm::Kind::bar:
            drawBar(mark);
            break;
        case MarkForm::Kind::rectangle:
            drawRectangle(styled);
            break;
        case MarkForm::Kind::point:
            if (const auto x = px(form.x), y = py(form.y); x && y)
                addSymbol(styled, *x, *y);
            break;
        case MarkForm::Kind::rule:
            drawRule(styled);
            break;
        // Sectors wait for drawSectors, which needs each unit's total.
        case MarkForm::Kind::sector:
            break;
        }
    }

    void drawBar(const PlacedMark& mark)
    {
        const Styled& styled = mark.styled;
        const MarkForm& form = styled.content;
        const AxisScales& scales = scene_.scales;
        if (form.x && !form.y) {
            if (const auto x = px(form.x)) {
                const double half = halfAcross(scales.x, width_, barWidth_);
                addRect(styled, *x - half, 0, *x + half, height_);
            }
            return;
        }
        if (!form.x && form.y) {
            if (const auto y = py(form.y)) {
                const double half = halfAcross(scales.y, height_, barHeight_);
                addRect(styled, 0, *y - half, width_, *y + half);
            }
            return;
        }
        // Horizontal bars are those stacked along x or with a number on x alone; two numbers
        // without a stack give a vertical bar. Unstacked bars start at 0.
        if (mark.stackX || (form.x->value.isNumber() && !form.y->value.isNumber())) {
            const auto interval = mark.stackX.value_or(std::pair(0.0, form.x->value.numberValue()));
            const auto y = py(form.y);
            const auto x0 = pxNumber(interval.first), x1 = pxNumber(interval.second);
            if (y && x0 && x1) {
                const double half = halfAcross(scales.y, height_, barHeight_);
                addRect(styled, *x0, *y - half, *x1, *y + half);
            }
            return;
        }
        const auto interval = mark.stackY.value_or(std::pair(0.0, form.y->value.isNumber() ? form.y->value.numberValue() : 0.0));
        const auto x = px(form.x);
        const auto y0 = pyNumber(interval.first), y1 = pyNumber(interval.second);
        if (x && y0 && y1) {
            const double half = halfAcross(scales.x, width_, barWidth_);
            addRect(styled, *x - half, *y1, *x + half, *y0);
        }
    }

    void drawRectangle(const Styled& styled)
    {
        const MarkForm& form = styled.content;
        if (form.xStart) {
            const auto x0 = px(form.xStart), x1 = px(form.xEnd), y0 = py(form.yStart), y1 = py(form.yEnd);
            if (x0 && x1 && y0 && y1)
                addRect(styled, *x0, *y1, *x1, *y0);
            return;
        }
        const auto x = px(form.x), y = py(form.y);
        if (!x || !y)
            return;
        const double halfX = halfAcross(scene_.scales.x, width_, barWidth_);
        const double halfY = halfAcross(scene_.scales.y, height_, barHeight_);
        addRect(styled, *x - halfX, *y - halfY, *x + halfX, *y + halfY);
    }

    void drawRule(const Styled& styled)
    {
        const MarkForm& form = styled.content;
        if (form.x) {
            const auto x = px(form.x);
            if (!x)
                return;
            // Missing ends run to the plot's bottom and top edge.
            const auto y0 = form.yStart ? py(form.yStart) : std::optional<double>(height_);
            const auto y1 = form.yEnd ? py(form.yEnd) : std::optional<double>(0);
            if (y0 && y1)
                addSegment(styled, QPointF(*x, *y0), QPointF(*x, *y1));
            return;
        }
        if (const auto y = py(form.y))
            addSegment(styled, QPointF(0, *y), QPointF(width_, *y));
    }

    static double sectorAngle(const MarkForm& form)
    {
        const double theta = form.angle && form.angle->value.isNumber() ? form.angle->value.numberValue() : 0;
        // One infinite or NaN angle would spoil the total for its whole unit, so it counts as 0,
        // as negative, missing and non-numeric ones do.
        return std::isfinite(theta) ? std::max(theta, 0.0) : 0;
    }

    // Each arc unit shares the circle among its sectors by their angles, clockwise from the top.
    void drawSectors()
    {
        std::map<int, double> totals;
        for (const PlacedMark& mark : marks_)
            if (mark.styled.content.kind == MarkForm::Kind::sector)
                totals[mark.unitIndex] += sectorAngle(mark.styled.content);
        const double radius = std::min(width_, height_) / 2;
        const QRectF outer(width_ / 2 - radius, height_ / 2 - radius, 2 * radius, 2 * radius);
        std::map<int, double> starts;
        for (const PlacedMark& mark : marks_) {
            const MarkForm& form = mark.styled.content;
            if (form.kind != MarkForm::Kind::sector)
                continue;
            const double total = totals[mark.unitIndex];
            // Qt measures angles counterclockwise from three o'clock, so 90 is the top and a
            // negative span goes clockwise. Angles 1 and 3 give -90 and -270: the first sector
            // runs from 90 to 0, the second on from there. A total of 0 gives empty spans.
            const double span = total > 0 ? -sectorAngle(form) / total * 360 : 0;
            const double inner = form.innerRadius && std::isfinite(*form.innerRadius) ? std::clamp(*form.innerRadius, 0.0, radius) : 0;
            const QRectF hole(width_ / 2 - inner, height_ / 2 - inner, 2 * inner, 2 * inner);
            // Starts at 90 for a unit's first sector only; later ones find the angle stored at the
            // end of the loop.
            const double start = starts.try_emplace(mark.unitIndex, 90.0).first->second;
            QPainterPath path;
            path.arcMoveTo(outer, start);
            path.arcTo(outer, start, span);
            // The inner arc runs backwards so that a ring segment closes without crossing itself.
            path.arcTo(hole, start + span, -span);
            path.closeSubpath();
            add(ScenePrimitive::Shape::sector, mark.styled, {}, std::move(path));
            starts[mark.unitIndex] = start + span;
        }
    }

    void drawLayer(const VectorizedLayer& layer, const MarkColors& colors)
    {
        const ChartUnitModel& unit = *layer.unit;
        Styled styled;
        styled.foreground.color = chartColor(unit.mark.color).value_or(colors.accent);
        styled.opacity = markOpacity(unit.mark);
        styled.stroke = markStrokeStyle(unit);
        styled.interpolation = markInterpolation(unit);
        const bool bySeries = layer.hasSeries();
        // Without series all points gather under the empty text, so they form one line.
        std::map<QString, std::vector<QPointF>> bySeriesPoints;
        const auto place = [&](const PlotValue& x, double y, const QString& series) {
            const auto fx = px(x), fy = pyNumber(y);
            if (fx && fy)
                bySeriesPoints[bySeries ? series : QString()].emplace_back(*fx, *fy);
        };
        if (const auto* numbers = std::get_if<std::vector<VectorizedPoints::Point>>(&layer.points))
            for (const VectorizedPoints::Point& p : *numbers)
                place(PlotValue::number(p.x), p.y, p.series);
        else
            for (const VectorizedPoints::DatePoint& p : std::get<std::vector<VectorizedPoints::DatePoint>>(layer.points))
                place(PlotValue::date(p.x), p.y, p.series);
        for (const auto& [series, points] : bySeriesPoints) {
            if (bySeries) {
                styled.foreground.kind = MarkForeground::Kind::bySeries;
                styled.foreground.series = series;
            }
            if (unit.mark.type == VLMarkType::point) {
                styled.symbolSize = 36;
                for (const QPointF& p : points)
                    addSymbol(styled, p.x(), p.y());
            } else {
                add(ScenePrimitive::Shape::stroke, styled, {}, interpolatedPath(decimatedPolyline(points), styled.interpolation));
            }
        }
    }

    // Between draws it holds only the scales and the colour range.
    ChartScene scene_;
    const ChartModel& model_;
    MarkColors colors_;
    std::vector<PlacedMark> marks_;
    std::vector<VectorizedLayer> layers_;
    double width_ = 0;
    double height_ = 0;
    double barWidth_ = 10;
    double barHeight_ = 10;
};

std::vector<VectorizedLayer> vectorizedLayers(const ChartModel& model)
{
    std::vector<VectorizedLayer> layers;
    for (std::size_t u = 0; u < model.units.size(); ++u)
        if (std::optional<VectorizedPoints::Points> points = VectorizedPoints::points(model.units[u]))
            layers.push_back(VectorizedLayer{int(u), &model.units[u], std::move(*points)});
    return layers;
}

std::vector<MarkItem> markItems(const ChartModel& model, VLMarkType type)
{
    std::vector<MarkItem> items;
    for (std::size_t u = 0; u < model.units.size(); ++u) {
        const ChartUnitModel& unit = model.units[u];
        // The same test as in vectorizedLayers, so a unit is drawn one way or the other, never
        // both.
        if (unit.mark.type != type || VectorizedPoints::points(unit))
            continue;
        for (const ChartMarkDatum& datum : unit.data)
            items.push_back(MarkItem{QString::number(u) + u'-' + QString::number(datum.id), &unit, &datum});
    }
    return items;
}

PreparedChart::PreparedChart(const ChartModel& model, const MarkColors& colors)
    : builder_(std::make_unique<Builder>(model, colors))
{
}

// Defined here because the unique_ptr needs the complete Builder to delete it.
PreparedChart::~PreparedChart() = default;

const AxisScales& PreparedChart::scales() const
{
    return builder_->scales();
}

ChartScene PreparedChart::scene(QSizeF plotSize) const
{
    // Const for callers, yet draw rewrites the builder's scene and sizes, so calls on one object
    // must not overlap.
    return builder_->draw(plotSize);
}

ChartScene ChartScene::make(const ChartModel& model, QSizeF plotSize, const MarkColors& colors)
{
    return PreparedChart(model, colors).scene(plotSize);
}

AxisScales ChartScene::scalesOf(const ChartModel& model)
{
    // Default colours will do, as scaleFor reads positions and the model only. The scales are
    // copied out before the temporary chart is destroyed.
    return PreparedChart(model, MarkColors{}).scales();
}

} // namespace keldra
