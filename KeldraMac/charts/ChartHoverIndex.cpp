/*
 * Reads the hover data of a rendered chart from JSON and answers, for a horizontal position, which
 * points lie there and what text to show for them. fromJson turns the JSON lists into plain
 * vectors and sorts the points by x, which the binary search in nearestPoints depends on. Points
 * refer to series and rows by index, so those two lists must keep their JSON positions; seriesOf
 * and rowOf check the range before readoutLine uses the result.
 */
#include "charts/ChartHoverIndex.h"

#include "charts/RenderJson.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace keldra {

namespace {

// One element of the wrong type fails the whole list, while an empty array passes.
bool allElementsAre(const json::Json& list, bool (json::Json::*test)() const noexcept)
{
    return list.is_array() && std::all_of(list.begin(), list.end(), [test](const json::Json& e) { return (e.*test)(); });
}

QString hoverText(const json::Json& value)
{
    return renderJsonText(value).value_or(QString());
}

// Either every object becomes a series or none does, so a point's series index still means the
// same position as in the JSON.
std::vector<ChartHoverIndex::Series> hoverSeries(const json::Json& list)
{
    std::vector<ChartHoverIndex::Series> series;
    if (!allElementsAre(list, &json::Json::is_object))
        return series;
    for (const auto& object : list) {
        series.push_back({hoverText(renderJsonMember(object, "label")), hoverText(renderJsonMember(object, "color")),
            hoverText(renderJsonMember(object, "mark"))});
    }
    return series;
}

std::vector<ChartHoverIndex::Point> hoverPoints(const json::Json& list)
{
    std::vector<ChartHoverIndex::Point> points;
    if (!allElementsAre(list, &json::Json::is_array))
        return points;
    for (const auto& inner : list) {
        // An entry needs x, y, series and row; y2 is optional. Skipping a short one shifts no
        // index, because nothing refers to points by position.
        if (inner.size() < 4)
            continue;
        ChartHoverIndex::Point point;
        point.x = renderJsonNumber(inner[0]).value_or(0);
        point.y = renderJsonNumber(inner[1]).value_or(0);
        // A number that is no usable index points at nothing; a value that is no number at 0.
        point.series = inner[2].is_number() ? renderJsonInteger(inner[2]).value_or(-1) : 0;
        point.row = inner[3].is_number() ? renderJsonInteger(inner[3]).value_or(-1) : 0;
        if (inner.size() >= 5)
            point.y2 = renderJsonNumber(inner[4]).value_or(0);
        points.push_back(point);
    }
    return points;
}

std::vector<std::vector<ChartHoverIndex::Field>> hoverRows(const json::Json& list)
{
    std::vector<std::vector<ChartHoverIndex::Field>> rows;
    if (!allElementsAre(list, &json::Json::is_array))
        return rows;
    for (const auto& inner : list) {
        std::vector<ChartHoverIndex::Field> row;
        for (const auto& pair : inner) {
            if (pair.is_array() && pair.size() == 2)
                row.push_back({hoverText(pair[0]), hoverText(pair[1])});
        }
        // The row is kept even when none of its pairs could be read; dropping it would shift the
        // rows that the points refer to.
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::optional<ChartHoverIndex> ChartHoverIndex::fromJson(const json::Json& json)
{
    ChartHoverIndex index;
    index.points = hoverPoints(renderJsonMember(json, "points"));
    if (index.points.empty())
        return std::nullopt;
    index.series = hoverSeries(renderJsonMember(json, "series"));
    index.rows = hoverRows(renderJsonMember(json, "rows"));
    const json::Json& plot = renderJsonMember(json, "plot");
    const auto number = [&plot](const char* key) { return renderJsonNumber(renderJsonMember(plot, key)).value_or(0); };
    index.plot = QRectF(number("x"), number("y"), number("width"), number("height"));
    // A strict weak order even with infinities; NaN cannot come out of JSON.
    std::stable_sort(index.points.begin(), index.points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    return index;
}

// Finds the x of the nearest point, then gathers the points within 1 unit of that x, not of the
// pointer. With points at 10, 10.5 and 30 and a pointer at 12, the nearest x is 10.5 and the
// window runs from 9.5 to 11.5, so 10 and 10.5 both qualify.
std::vector<ChartHoverIndex::Point> ChartHoverIndex::nearestPoints(double x) const
{
    if (points.empty() || std::isnan(x))
        return {};
    // Ends at the first point whose x is not below the target, or at the last point when every x
    // is below it.
    std::size_t lo = 0;
    std::size_t hi = points.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (points[mid].x < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::size_t best = lo;
    // The point just before may be nearer; at equal distance the smaller x wins, so 15 between 10
    // and 20 gives 10.
    if (lo >= 1 && std::abs(points[lo - 1].x - x) <= std::abs(points[lo].x - x))
        best = lo - 1;
    const double bx = points[best].x;
    std::size_t start = lo;
    for (std::size_t k = lo; k-- > 0 && points[k].x >= bx - 1;)
        start = k;
    // Keyed by series index, which also orders the result. Of two equally near points in a series
    // the earlier one stays.
    std::map<qint64, Point> kept;
    for (std::size_t k = start; k < points.size() && points[k].x <= bx + 1; ++k) {
        const Point& point = points[k];
        const auto it = kept.find(point.series);
        if (it == kept.end())
            kept.emplace(point.series, point);
        else if (std::abs(point.x - bx) < std::abs(it->second.x - bx))
            it->second = point;
    }
    std::vector<Point> result;
    result.reserve(kept.size());
    for (const auto& entry : kept)
        result.push_back(entry.second);
    return result;
}

// The sign is tested before the conversion to an unsigned index, where -1 would become a huge
// number. The pointer holds only while the series vector is unchanged.
const ChartHoverIndex::Series* ChartHoverIndex::seriesOf(const Point& point) const
{
    return point.series >= 0 && point.series < qint64(series.size()) ? &series[std::size_t(point.series)] : nullptr;
}

const std::vector<ChartHoverIndex::Field>* ChartHoverIndex::rowOf(const Point& point) const
{
    return point.row >= 0 && point.row < qint64(rows.size()) ? &rows[std::size_t(point.row)] : nullptr;
}

QString ChartHoverIndex::readoutLine(const Point& point, const std::optional<QString>& excludingField) const
{
    const Series* pointSeries = seriesOf(point);
    QStringList parts;
    const QString label = pointSeries
        ? pointSeries->label + (pointSeries->mark == QLatin1String("area") ? QStringLiteral(" band") : QString())
        : QString();
    if (!label.isEmpty())
        parts << label;
    if (const auto* row = rowOf(point)) {
        for (const Field& field : *row) {
            // With the label "A" and a row of day Mon, group A and n 4, excluding day gives "A · n
            // 4". The label is compared without the " band" suffix, so an area's own field is left
            // out too.
            if ((excludingField && field.name == *excludingField) || (pointSeries && field.value == pointSeries->label)
                || field.value == QLatin1String("null"))
                continue;
            parts << field.name + QLatin1Char(' ') + field.value;
        }
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace keldra
