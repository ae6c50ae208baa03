#pragma once

#include "charts/ChannelEntry.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// Decimal bin start and width for values from min to max in at most maxbins bins. None where no
// finite step exists: fewer than one bin, a bound that is not finite, or a span too small or too
// large for a step.
std::optional<BinStep> niceBins(qint64 maxbins, double min, double max);

// The label of a cyclic time value and its position in the cycle: a month's or weekday's short
// name (Sunday is 1), or the hour in plain digits.
std::pair<QString, double> cyclicTimeLabel(Timestamp instant, VLTimeUnit unit);

// The definitions of the list that are present, in order.
std::vector<VLFieldDef> presentDefinitions(const std::vector<const std::optional<VLFieldDef>*>& defs);
// The first definition whose type is temporal.
std::optional<VLFieldDef> firstTemporalDefinition(const std::vector<VLFieldDef>& defs);

} // namespace keldra
