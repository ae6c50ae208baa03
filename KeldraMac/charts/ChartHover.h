#pragma once

#include "charts/AxisScales.h"
#include "charts/ChartModel.h"

#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace keldra {

// A chart's x values, indexed once, so that a pointer move finds the nearest x and its readout
// without going through every datum. Points into the model, which must outlive it.
class ChartHover {
public:
    explicit ChartHover(const ChartModel& model);

    // The x value under the pointer, at a fraction along the x scale: the category there, or the
    // nearest x of any datum (the earliest among equally near ones); none without an x axis.
    std::optional<PlotValue> nearestX(const ChartScale& xScale, double fraction) const;

    // The hovered x and, for every datum there with a y, its series and y, joined by " · ".
    std::optional<QString> readout(const std::optional<PlotValue>& hovered) const;

private:
    struct Position {
        double at;
        std::size_t order;
        const PlotValue* value;
    };

    std::optional<PlotValue> nearestTo(double target) const;

    std::optional<ScaleKind> kind_;
    // The finite x values of the axis's kind in ascending order, each once, from its earliest datum.
    std::vector<Position> positions_;
    // The first datum's x, chosen when no datum's x can be measured against the pointer.
    const PlotValue* firstX_ = nullptr;
    // The data with a y at each x, in their order.
    std::unordered_map<PlotValue, std::vector<const ChartMarkDatum*>, PlotValueHash> atX_;
};

} // namespace keldra
