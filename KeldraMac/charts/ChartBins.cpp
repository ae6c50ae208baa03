/*
 * Works out decimal bins for a range, names cyclic time values, and picks out field definitions.
 * The bins come as a start and a step, the form in which plotValue applies them, and the cyclic
 * labels come with the order number that dateOnChannel records.
 */
#include "charts/ChartBins.h"

#include "charts/ScientificData.h"

#include <cmath>

namespace keldra {

namespace {

constexpr double chartLn10 = 2.302585092994046;
// Enough tenfold steps to cross the whole range of doubles.
constexpr int maxBinWidenings = 700;

} // namespace

std::optional<BinStep> niceBins(qint64 maxbins, double min, double max)
{
    if (maxbins < 1 || !std::isfinite(min) || !std::isfinite(max))
        return std::nullopt;
    const double bins = double(maxbins);
    double span = max - min;
    // Equal bounds still need a width, so the value's own size stands in, or 1 at zero.
    if (span == 0)
        span = min == 0 ? 1 : std::fabs(min);
    if (!std::isfinite(span) || span <= 0)
        return std::nullopt;
    const double level = std::ceil(std::log(bins) / chartLn10);
    // Starts from a power of ten that is widened until the bins fit, then refined. For 3 to 47 in
    // at most 10 bins the step is 10; a fifth would need 22 bins, half needs 8.8, so it ends at 5.
    double step = std::pow(10.0, std::round(std::log(span) / chartLn10) - level);
    for (int widenings = 0; std::ceil(span / step) > bins; ++widenings) {
        if (widenings == maxBinWidenings || !(step > 0) || !std::isfinite(step))
            return std::nullopt;
        step *= 10;
    }
    if (!(step > 0) || !std::isfinite(step))
        return std::nullopt;
    if (span / (step / 5) <= bins)
        step /= 5;
    if (span / (step / 2) <= bins)
        step /= 2;
    const double precision = std::log(step) >= 0 ? 0 : std::floor(std::log(step) / -chartLn10) + 1;
    const double eps = std::pow(10.0, -1 - precision);
    double start = step * std::floor(min / step + eps);
    // The small eps can lift the floor past min, so the start steps back to keep min inside the
    // first bin.
    if (min < start)
        start -= step;
    if (!std::isfinite(start) || !(step > 0))
        return std::nullopt;
    return BinStep{start, step};
}

std::pair<QString, double> cyclicTimeLabel(Timestamp instant, VLTimeUnit unit)
{
    const UtcFields fields = utcFields(instant);
    const ChartCalendar& calendar = chartCalendar();
    if (unit == VLTimeUnit::day)
        return {calendar.shortWeekdays[std::size_t(fields.weekday - 1)], double(fields.weekday)};
    if (unit == VLTimeUnit::month)
        return {calendar.shortMonths[std::size_t(fields.month - 1)], double(fields.month)};
    // Units other than day and month are read as the hour.
    return {QString::number(fields.hour), double(fields.hour)};
}

std::vector<VLFieldDef> presentDefinitions(const std::vector<const std::optional<VLFieldDef>*>& defs)
{
    std::vector<VLFieldDef> present;
    // The pointers themselves must not be null; only the optionals behind them may be empty.
    for (const std::optional<VLFieldDef>* def : defs)
        if (*def)
            present.push_back(**def);
    return present;
}

std::optional<VLFieldDef> firstTemporalDefinition(const std::vector<VLFieldDef>& defs)
{
    for (const VLFieldDef& def : defs)
        if (def.type == VLFieldType::temporal)
            return def;
    return std::nullopt;
}

} // namespace keldra
