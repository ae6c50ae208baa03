#pragma once

#include "charts/ChartModel.h"

#include <QString>

#include <optional>

namespace keldra {

// One position handed to the chart: its axis label and its value, which keeps its kind.
struct Plottable {
    QString label;
    PlotValue value;

    bool operator==(const Plottable& other) const = default;
};

// One chart mark placed by its positions; colours and strokes come from its style.
struct MarkForm {
    enum class Kind { line, area, bar, rectangle, point, rule, sector };

    Kind kind = Kind::point;
    std::optional<Plottable> x, xStart, xEnd;
    std::optional<Plottable> y, yStart, yEnd;
    // Lines and areas: the series that keeps them apart.
    std::optional<Plottable> series;
    // Absent: no stacking.
    std::optional<StackMode> stacking;
    // A bar's date x binned by this unit.
    std::optional<CalendarComponent> xUnit;
    // Sectors: the angle value, and a fixed inner radius in points (automatic when absent).
    std::optional<Plottable> angle;
    std::optional<double> innerRadius;

    bool operator==(const MarkForm& other) const = default;
};

// One datum of one unit of a chart; the unit's position in the chart and the datum's id make its id.
struct MarkItem {
    QString id;
    const ChartUnitModel* unit = nullptr;
    const ChartMarkDatum* datum = nullptr;
};

// The labels marks plot their values under: the axis and colour titles, or fixed words.
QString xLabel(const ChartModel& model);
QString yLabel(const ChartModel& model);
QString seriesLabel(const ChartModel& model);
QString valueLabel(const ChartModel& model);
QString groupLabel();

// Builds the chart mark of one datum; one form per mark type, never dropping the datum.
struct ScientificMark {
    const ChartUnitModel& unit;
    const ChartMarkDatum& datum;
    const ChartModel& model;

    MarkForm line() const;
    MarkForm area() const;
    MarkForm bar() const;
    MarkForm rect() const;
    MarkForm point() const;
    MarkForm rule() const;
    MarkForm arc() const;
    // The area stacked by the unit's stacking, its positions as text where they fit no typed form.
    MarkForm stackedArea() const;
    // The form of the unit's mark type.
    MarkForm form() const;
};

} // namespace keldra
