#pragma once

#include "charts/ChannelEntry.h"
#include "charts/ChartMarkDatum.h"
#include "charts/ScientificData.h"
#include "charts/VLSpec.h"

#include <optional>
#include <vector>

namespace keldra {

// How bars and areas of a layer stack: on zero, filling the whole range, or overlaid.
enum class StackMode { standard, normalized, unstacked };

// One translated layer: its mark and the data it draws.
struct ChartUnitModel {
    VLMark mark;
    std::vector<ChartMarkDatum> data;
    StackMode stacking = StackMode::standard;
    std::optional<CalendarComponent> dateUnit;

    // The unit over the dataset's rows; cyclic time labels it reads enter the chart's order.
    static ChartUnitModel make(const VLUnit& unit, const ScientificDataset& dataset, CategoryOrder& categoryOrder);
};

// The unit's channels in their fixed order, tooltips last as "tooltip.0", "tooltip.1", ...
std::vector<ChannelEntry> channelEntries(const VLEncoding& encoding);

} // namespace keldra
