#pragma once

#include "charts/ChartModel.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// Large line and point layers drawn as one plot over a flat list of points.
namespace VectorizedPoints {

struct Point {
    double x = 0;
    double y = 0;
    QString series;
};

struct DatePoint {
    Timestamp x;
    double y = 0;
    QString series;
};

using Points = std::variant<std::vector<Point>, std::vector<DatePoint>>;

// Layers above this many data draw as one plot.
constexpr std::size_t threshold = 1000;

// The unit's points when it is a line or point layer of more than a thousand data that all have
// a numeric y, an x of one kind (numbers or dates) and no colour number; none otherwise.
std::optional<Points> points(const ChartUnitModel& unit);

} // namespace VectorizedPoints

struct VectorizedLayer {
    int id = 0;
    const ChartUnitModel* unit = nullptr;
    VectorizedPoints::Points points;

    bool hasSeries() const;
};

// A line of many points thinned to what a pixel column shows: for each column its first, lowest,
// highest and last point, in their order along the line. Points must run along x.
std::vector<QPointF> decimatedPolyline(const std::vector<QPointF>& points);

} // namespace keldra
