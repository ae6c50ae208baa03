#pragma once

#include "charts/PlotValue.h"
#include "charts/VLSpec.h"

#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// One channel of a unit: "x", "y", "x2", "y2", "color", "theta", "detail" or "tooltip.N".
struct ChannelEntry {
    QString key;
    VLFieldDef def;
};

// Label → order key of the cyclic time labels (months, weekdays, hours) of one chart.
using CategoryOrder = QHash<QString, double>;

struct BinStep {
    double start = 0;
    double step = 1;
};
// The bins of a unit's binned channels, by channel key.
using BinTable = std::map<QString, BinStep>;

// The value under the definition's field, when it is there and not null or blank text.
const DataValue* presentValue(const VLFieldDef& def, const DataRow& row);

// The row's value on the channel, typed by its field definition (bins, time units, cyclic labels
// recorded in the order); none when the row has no usable value.
std::optional<PlotValue> plotValue(const ChannelEntry& entry, const DataRow& row, const BinTable& bins,
                                   CategoryOrder& categoryOrder);
// The channel's constant datum: a number wherever one reads, a date on a temporal channel, else text.
PlotValue plotValueOfDatum(const DataValue& datum, const VLFieldDef& def);
// The start of the (non-periodic) time unit holding the instant, weeks starting on Sunday.
Timestamp bucketStart(Timestamp instant, VLTimeUnit unit);
// The aggregate of the definition over the rows of one group; none without one.
std::optional<PlotValue> aggregatedValue(const VLFieldDef& def, const std::vector<const DataRow*>& rows);

} // namespace keldra
