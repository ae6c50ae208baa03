#pragma once

#include "charts/ChartModel.h"
#include "charts/ScientificMark.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

struct ChartTick {
    double fraction = 0; // along the axis, 0 at its start
    QString label;
};

// One axis's scale: where a value sits along it as a fraction of its length, and back.
struct ChartScale {
    enum class Type { none, linear, log, band, time };

    Type type = Type::none;
    // Linear: numbers; log: positive numbers; time: seconds since 1970.
    double lower = 0;
    double upper = 1;
    std::vector<QString> categories;

    // None when the value is of another kind, not among the categories, or not finite.
    std::optional<double> fraction(const PlotValue& value) const;
    // The share of the axis one category takes (bands), or 0.
    double bandWidth() const;
    // The value at a fraction along the axis: a number, a date or the category there.
    std::optional<PlotValue> valueAt(double fraction) const;
    std::vector<ChartTick> ticks() const;
};

// The values a chart's marks place on one axis, for an automatic domain.
struct AxisExtent {
    std::vector<PlotValue> values;
    // Bars and areas reach down to zero.
    bool fromZero = false;
};

// The model's axes as scales: a fixed domain where the model has one, categories in the model's
// order, otherwise the domain the marks span (with zero when asked), made round.
struct AxisScales {
    ChartScale x;
    ChartScale y;
    std::vector<QString> series;

    static AxisScales make(const ChartModel& model, const AxisExtent& xExtent, const AxisExtent& yExtent);
    static ChartScale scale(const ChartAxisModel& axis, const AxisExtent& extent);

    // The series' categorical colour: the model's series first, in their order.
    QColor seriesColor(const QString& series) const;
};

// The categorical colours, in the order series take them.
const std::vector<QColor>& chartCategoricalColors();
// A colour along the continuous ramp, 0 at its light end and 1 at its dark end.
QColor chartRampColor(double fraction);

} // namespace keldra
