#pragma once

#include "charts/AxisScales.h"
#include "charts/ChartModel.h"

#include <QString>

#include <optional>

namespace keldra {

// The x value under the pointer, at a fraction along the x scale: the category there, or the
// nearest x of any datum (the earliest among equally near ones); none without an x axis.
std::optional<PlotValue> nearestX(const ChartModel& model, const ChartScale& xScale, double fraction);

// The hovered x and, for every datum there with a y, its series and y, joined by " · ".
std::optional<QString> chartReadout(const ChartModel& model, const std::optional<PlotValue>& hovered);

} // namespace keldra
