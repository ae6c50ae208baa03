/*
 * Turns large line and point layers into one flat list of points, and thins a polyline to at most
 * four points per pixel column. The conversion is all or nothing: a single unsuitable datum gives
 * up the whole unit. Series names travel with the points, while the question whether a layer has
 * series is answered from its unit's data.
 */
#include "charts/VectorizedPoints.h"

#include <algorithm>
#include <cmath>

namespace keldra {

std::optional<VectorizedPoints::Points> VectorizedPoints::points(const ChartUnitModel& unit)
{
    if (unit.mark.type != VLMarkType::line && unit.mark.type != VLMarkType::point)
        return std::nullopt;
    if (unit.data.size() <= threshold)
        return std::nullopt;
    if (std::any_of(unit.data.begin(), unit.data.end(), [](const ChartMarkDatum& d) { return d.colorValue.has_value(); }))
        return std::nullopt;
    std::vector<Point> numbers;
    std::vector<DatePoint> dates;
    for (const ChartMarkDatum& datum : unit.data) {
        if (!datum.y || !datum.y->isNumber() || !datum.x || datum.x->isCategory())
            return std::nullopt;
        // At most one of the two lists ever holds points: a datum of the other kind ends the
        // conversion, so the result has one x type.
        if (!numbers.empty() && datum.x->isDate())
            return std::nullopt;
        if (!dates.empty() && datum.x->isNumber())
            return std::nullopt;
        // A datum without a series gets an empty name here, so the points alone no longer tell a
        // missing series from an empty one.
        const QString series = datum.series.value_or(QString());
        if (datum.x->isNumber())
            numbers.push_back(Point{datum.x->numberValue(), datum.y->numberValue(), series});
        else
            dates.push_back(DatePoint{datum.x->dateValue(), datum.y->numberValue(), series});
    }
    if (dates.empty())
        return Points(std::move(numbers));
    return Points(std::move(dates));
}

bool VectorizedLayer::hasSeries() const
{
    return unit && std::any_of(unit->data.begin(), unit->data.end(), [](const ChartMarkDatum& d) { return d.series.has_value(); });
}

std::vector<QPointF> decimatedPolyline(const std::vector<QPointF>& points)
{
    std::vector<QPointF> kept;
    std::size_t start = 0;
    while (start < points.size()) {
        const double column = std::floor(points[start].x());
        std::size_t end = start;
        std::size_t low = start;
        std::size_t high = start;
        while (end < points.size() && std::floor(points[end].x()) == column) {
            if (points[end].y() < points[low].y())
                low = end;
            if (points[end].y() > points[high].y())
                high = end;
            ++end;
        }
        // NaN is unequal even to itself, so the inner loop would leave end at start, and the outer
        // loop would never advance.
        end = std::max(end, start + 1); // a position that is no number stands alone
        // The picks never decrease, so comparing neighbours is enough to drop repeats. Heights 5,
        // 9, 1, 4 in one column give indices 0, 1, 2, 3; two equal heights give 0, 0, 0, 1 and
        // keep both points once.
        std::size_t picks[] = {start, std::min(low, high), std::max(low, high), end - 1};
        for (std::size_t i = 0; i < 4; ++i)
            if (i == 0 || picks[i] != picks[i - 1])
                kept.push_back(points[picks[i]]);
        start = end;
    }
    return kept;
}

} // namespace keldra
