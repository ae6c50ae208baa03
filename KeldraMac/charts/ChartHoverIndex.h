#pragma once

#include "core/JsonFwd.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// Where the points of a kernel-rendered chart lie, in the render's units (origin top left, y
// downward), and the data row behind each.
struct ChartHoverIndex {
    struct Series {
        QString label;
        QString color; // "#RRGGBB" as written
        QString mark;  // "area" reads as a band

        bool operator==(const Series&) const = default;
    };

    struct Point {
        double x = 0;
        double y = 0;
        // Indexes into `series` and `rows`; either may be out of range (-1 for one that was no
        // usable integer), and every reader checks it.
        qint64 series = 0;
        qint64 row = 0;
        std::optional<double> y2;

        bool operator==(const Point&) const = default;
    };

    struct Field {
        QString name;
        QString value;

        bool operator==(const Field&) const = default;
    };

    QRectF plot;
    std::vector<Series> series;
    // Ascending by x; points of equal x keep their order in the JSON.
    std::vector<Point> points;
    std::vector<std::vector<Field>> rows;

    bool operator==(const ChartHoverIndex&) const = default;

    // None when no point can be read.
    static std::optional<ChartHoverIndex> fromJson(const json::Json& json);

    // The points nearest the horizontal position, at most one per series, by series index.
    std::vector<Point> nearestPoints(double x) const;
    // "label · name value · …", without the excluded field, the series label's own field and
    // "null" values.
    QString readoutLine(const Point& point, const std::optional<QString>& excludingField) const;

    const Series* seriesOf(const Point& point) const;
    const std::vector<Field>* rowOf(const Point& point) const;
};

} // namespace keldra
