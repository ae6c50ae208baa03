#pragma once

#include "charts/ChannelEntry.h"
#include "charts/PlotValue.h"
#include "charts/VLSpec.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One line of a mark's readout: a field's title and its formatted value.
struct ReadoutLine {
    QString label;
    QString value;

    bool operator==(const ReadoutLine& other) const = default;
};

// One mark to draw, with everything a view shows about it.
struct ChartMarkDatum {
    qint64 id = 0;
    std::optional<PlotValue> x;
    std::optional<PlotValue> x2;
    std::optional<PlotValue> y;
    std::optional<PlotValue> y2;
    std::optional<QString> series;
    std::optional<QString> group;
    std::optional<double> colorValue;
    std::optional<double> theta;
    std::vector<ReadoutLine> tooltip;

    // The datum of the channels' plotted values, keyed by channel key.
    static ChartMarkDatum make(qint64 id, const std::map<QString, PlotValue>& values,
                               const std::vector<ChannelEntry>& channels);

    // Whether a mark of that type can draw the datum.
    bool isPlottable(VLMarkType type) const;
};

} // namespace keldra
