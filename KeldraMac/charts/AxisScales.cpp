/*
 * Turns axis models and the values that marks place on them into scales, then maps values to
 * fractions of the axis, fractions back to values, and scales to labelled ticks. AxisScales::make
 * builds x and y independently through scale, which takes nominal categories or a fixed
 * quantitative domain from the model and otherwise derives bounds from the extent. A scale of type
 * none, the result when no usable value is found, gives no fraction, value or tick. Dates are
 * handled as seconds since 1970.
 */
#include "charts/AxisScales.h"

#include "platform/DateFormatter.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// Rounds span / count up to 1, 2, 5 or 10 times a power of ten: a span of 43 in 5 steps gives 8.6,
// so 10. A zero span gives 0 and a negative one NaN, which is why niceLinear and ticks test the
// step before dividing by it.
double niceStep(double span, int count)
{
    const double raw = span / std::max(count, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (raw <= factor * magnitude)
            return factor * magnitude;
    return 10 * magnitude;
}

void niceLinear(ChartScale& scale)
{
    // A single value has no width to divide, so it is padded by a tenth of its size, or by 1
    // around zero: 20 becomes 18 to 22.
    if (scale.upper == scale.lower) {
        const double pad = scale.lower == 0 ? 1 : std::fabs(scale.lower) * 0.1;
        scale.lower -= pad;
        scale.upper += pad;
    }
    const double step = niceStep(scale.upper - scale.lower, 5);
    if (!std::isfinite(step) || step <= 0)
        return;
    // Both bounds move outwards to multiples of the step: 3 to 47 has step 10 and becomes 0 to 50.
    scale.lower = std::floor(scale.lower / step) * step;
    scale.upper = std::ceil(scale.upper / step) * step;
}

struct TimeInterval {
    double seconds;
    std::optional<CalendarComponent> unit;
};

QString timeTickLabel(double seconds, const TimeInterval& interval)
{
    const Timestamp instant{std::chrono::microseconds(qint64(seconds * 1e6))};
    // Hours and minutes in the locale's own clock (12 or 24 hours), in UTC like every chart date.
    if (interval.seconds < 86400)
        return date_formatter::fromSkeleton(instant, QStringLiteral("jmm"), QTimeZone::utc(), QLocale());
    return formatChartDate(instant, interval.unit);
}

std::vector<ChartTick> timeTicks(const ChartScale& scale)
{
    static const TimeInterval intervals[] = {
        {60, {}}, {300, {}}, {900, {}}, {3600, {}}, {3 * 3600, {}}, {6 * 3600, {}}, {12 * 3600, {}},
        {86400, CalendarComponent::day}, {2 * 86400, CalendarComponent::day}, {7 * 86400, CalendarComponent::day},
        {30.44 * 86400, CalendarComponent::month}, {91.31 * 86400, CalendarComponent::month},
        {365.25 * 86400, CalendarComponent::year},
    };
    const double span = scale.upper - scale.lower;
    TimeInterval chosen = intervals[std::size(intervals) - 1];
    // Takes the first interval that fits the span at most six times, so the list must stay in
    // ascending order. Thirty days hold 15 two-day steps but only 4.3 weeks, so ticks come weekly.
    for (const TimeInterval& interval : intervals)
        if (span / interval.seconds <= 6) {
            chosen = interval;
            break;
        }
    // Long spans need steps of several years: 50 years give a ten-year step.
    if (chosen.seconds == intervals[std::size(intervals) - 1].seconds)
        chosen.seconds = std::max(chosen.seconds, niceStep(span / (365.25 * 86400), 5) * 365.25 * 86400);
    std::vector<ChartTick> ticks;
    // Ticks sit at multiples of the step counted from 1970, not from the lower bound.
    for (double at = std::ceil(scale.lower / chosen.seconds) * chosen.seconds; at <= scale.upper && ticks.size() < 50;
         at += chosen.seconds)
        ticks.push_back(ChartTick{(at - scale.lower) / span, timeTickLabel(at, chosen)});
    return ticks;
}

// The list must not be empty, as both iterators are dereferenced; derivedScale returns earlier
// when it has no numbers.
std::pair<double, double> extentOf(const std::vector<double>& numbers)
{
    const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
    return {*low, *high};
}

ChartScale derivedScale(const AxisExtent& extent, bool includeZero, bool log)
{
    ChartScale scale;
    if (extent.values.empty())
        return scale;
    // The first value decides the kind of the axis, and values of another kind are left out.
    const PlotValue::Kind kind = extent.values.front().kind();
    if (kind == PlotValue::Kind::category) {
        scale.type = ChartScale::Type::band;
        for (const PlotValue& value : extent.values)
            if (value.isCategory() && std::find(scale.categories.begin(), scale.categories.end(), value.categoryValue()) == scale.categories.end())
                scale.categories.push_back(value.categoryValue());
        return scale;
    }
    std::vector<double> numbers;
    // Zero and negative numbers are dropped for a log scale, where log10 has no finite result for
    // them.
    for (const PlotValue& value : extent.values)
        if (value.kind() == kind)
            if (const std::optional<double> number = value.continuous(); number && std::isfinite(*number) && (!log || *number > 0))
                numbers.push_back(*number);
    if (numbers.empty())
        return scale;
    std::tie(scale.lower, scale.upper) = extentOf(numbers);
    if (kind == PlotValue::Kind::date) {
        scale.type = ChartScale::Type::time;
        // A single instant is widened by half a day each way, since fraction divides by the width.
        if (scale.upper == scale.lower)
            scale.lower -= 43200, scale.upper += 43200;
        return scale;
    }
    if (log) {
        scale.type = ChartScale::Type::log;
        // Bounds move out to whole powers of ten: 3 to 450 becomes 1 to 1000. A lone 100 would
        // keep both bounds at 100, so its upper bound is raised to 1000.
        scale.lower = std::pow(10.0, std::floor(std::log10(scale.lower)));
        scale.upper = std::pow(10.0, std::ceil(std::log10(scale.upper)));
        if (scale.upper == scale.lower)
            scale.upper *= 10;
        return scale;
    }
    scale.type = ChartScale::Type::linear;
    if (includeZero) {
        scale.lower = std::min(scale.lower, 0.0);
        scale.upper = std::max(scale.upper, 0.0);
    }
    niceLinear(scale);
    return scale;
}

} // namespace

// Values outside the domain give fractions below 0 or above 1, without clamping. A category sits
// at the middle of its band: the second of four is at 1.5 / 4 = 0.375. A zero-width domain divides
// by zero, which the final finite check turns into none.
std::optional<double> ChartScale::fraction(const PlotValue& value) const
{
    std::optional<double> result;
    switch (type) {
    case Type::none:
        break;
    case Type::band: {
        if (!value.isCategory())
            break;
        const auto found = std::find(categories.begin(), categories.end(), value.categoryValue());
        if (found != categories.end())
            result = (double(found - categories.begin()) + 0.5) / double(categories.size());
        break;
    }
    case Type::linear:
        if (value.isNumber())
            result = (value.numberValue() - lower) / (upper - lower);
        break;
    case Type::log:
        if (value.isNumber() && value.numberValue() > 0)
            result = (std::log10(value.numberValue()) - std::log10(lower)) / (std::log10(upper) - std::log10(lower));
        break;
    case Type::time:
        if (value.isDate())
            result = (*value.continuous() - lower) / (upper - lower);
        break;
    }
    return result && std::isfinite(*result) ? result : std::nullopt;
}

double ChartScale::bandWidth() const
{
    return type == Type::band && !categories.empty() ? 1.0 / double(categories.size()) : 0;
}

std::optional<PlotValue> ChartScale::valueAt(double at) const
{
    if (!std::isfinite(at))
        return std::nullopt;
    switch (type) {
    case Type::none:
        return std::nullopt;
    case Type::band: {
        // Fraction 1 is excluded because it would index one past the last category; 0.6 among four
        // gives 2.4, so index 2.
        if (categories.empty() || at < 0 || at >= 1)
            return std::nullopt;
        return PlotValue::category(categories[std::size_t(at * double(categories.size()))]);
    }
    case Type::linear:
        return PlotValue::number(lower + at * (upper - lower));
    case Type::log:
        return PlotValue::number(std::pow(10.0, std::log10(lower) + at * (std::log10(upper) - std::log10(lower))));
    case Type::time: {
        // Far outside the data an instant would overflow the microsecond count.
        const double microseconds = (lower + at * (upper - lower)) * 1e6;
        // The negated comparison refuses NaN as well, before the cast to an integer.
        if (!(std::fabs(microseconds) < 9e18))
            return std::nullopt;
        return PlotValue::date(Timestamp(std::chrono::microseconds(qint64(microseconds))));
    }
    }
    return std::nullopt;
}

std::vector<ChartTick> ChartScale::ticks() const
{
    std::vector<ChartTick> ticks;
    switch (type) {
    case Type::none:
        break;
    case Type::band:
        for (std::size_t i = 0; i < categories.size(); ++i)
            ticks.push_back(ChartTick{(double(i) + 0.5) / double(categories.size()), categories[i]});
        break;
    case Type::linear: {
        const double step = niceStep(upper - lower, 5);
        if (!std::isfinite(step) || step <= 0)
            break;
        // The slack of 1e-9 steps keeps ticks at the bounds that rounding would push just outside,
        // and a position almost at zero is labelled 0.
        for (double at = std::ceil(lower / step - 1e-9) * step; at <= upper + step * 1e-9 && ticks.size() < 50; at += step)
            ticks.push_back(ChartTick{(at - lower) / (upper - lower), formatChartNumber(std::fabs(at) < step * 1e-9 ? 0 : at)});
        break;
    }
    case Type::log:
        // Ticks start at the lower bound itself and grow tenfold, so a fixed domain from 3 to 500
        // has ticks at 3, 30 and 300. The bound must be positive for fraction to return a value
        // here.
        for (double at = lower; at <= upper * 1.000001 && ticks.size() < 50; at *= 10)
            ticks.push_back(ChartTick{*fraction(PlotValue::number(at)), formatChartNumber(at)});
        break;
    case Type::time:
        ticks = timeTicks(*this);
        break;
    }
    return ticks;
}

ChartScale AxisScales::scale(const ChartAxisModel& axis, const AxisExtent& extent)
{
    if (axis.kind == ScaleKind::nominal) {
        ChartScale scale;
        scale.type = ChartScale::Type::band;
        scale.categories = axis.categories;
        return scale;
    }
    if (axis.kind == ScaleKind::quantitative && axis.domain) {
        ChartScale scale;
        // A log scale needs a positive lower bound, so a fixed domain starting at zero or below
        // becomes linear.
        scale.type = axis.log && axis.domain->first > 0 ? ChartScale::Type::log : ChartScale::Type::linear;
        std::tie(scale.lower, scale.upper) = *axis.domain;
        // A fixed domain is kept unrounded unless its ends are equal, which would leave no width
        // to divide by.
        if (scale.upper == scale.lower)
            niceLinear(scale);
        return scale;
    }
    if (axis.kind == ScaleKind::quantitative) {
        // Zero has no place on a log scale.
        return derivedScale(extent, axis.includesZero && !axis.log, axis.log);
    }
    return derivedScale(extent, extent.fromZero, false);
}

AxisScales AxisScales::make(const ChartModel& model, const AxisExtent& xExtent, const AxisExtent& yExtent)
{
    return AxisScales{scale(model.x, xExtent), scale(model.y, yExtent), model.series};
}

const std::vector<QColor>& chartCategoricalColors()
{
    static const std::vector<QColor> colors{
        QColor(0x1F, 0x77, 0xB4), QColor(0x2C, 0xA0, 0x2C), QColor(0xFF, 0x7F, 0x0E), QColor(0x94, 0x67, 0xBD),
        QColor(0xD6, 0x27, 0x28), QColor(0x17, 0xBE, 0xCF), QColor(0xBC, 0xBD, 0x22), QColor(0xE3, 0x77, 0xC2),
        QColor(0x8C, 0x56, 0x4B), QColor(0x7F, 0x7F, 0x7F),
    };
    return colors;
}

QColor chartRampColor(double fraction)
{
    // clamp would pass NaN through, so non-finite fractions go to the light end first.
    const double t = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const QColor light(0xC6, 0xDB, 0xEF);
    const QColor dark(0x08, 0x30, 0x6B);
    return QColor::fromRgbF(float(light.redF() + (dark.redF() - light.redF()) * t),
                            float(light.greenF() + (dark.greenF() - light.greenF()) * t),
                            float(light.blueF() + (dark.blueF() - light.blueF()) * t));
}

QColor AxisScales::seriesColor(const QString& name) const
{
    const std::vector<QColor>& colors = chartCategoricalColors();
    const auto found = std::find(series.begin(), series.end(), name);
    // Listed series take colours by position, the eleventh wrapping round to the first. An
    // unlisted name is placed by its hash: with three series and a remainder of 4 it takes index
    // 7, which a longer series list could also use.
    const std::size_t index = found != series.end() ? std::size_t(found - series.begin())
                                                    : series.size() + std::size_t(qHash(name) % colors.size());
    return colors[index % colors.size()];
}

} // namespace keldra
