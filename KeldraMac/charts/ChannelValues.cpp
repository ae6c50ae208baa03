// How a row's value, or a channel's constant, becomes a plotted value, and how groups aggregate.

#include "charts/ChannelEntry.h"

#include "charts/ChartBins.h"
#include "charts/ScientificData.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace keldra {

namespace {

// A date on a temporal channel: cut to its time unit, or named by its place in the cycle.
PlotValue dateOnChannel(Timestamp date, const VLFieldDef& def, CategoryOrder& categoryOrder)
{
    if (!def.timeUnit)
        return PlotValue::date(date);
    // A periodic unit drops the date itself: the label becomes a category, and its place in the
    // cycle is recorded so that the labels can be ordered by time and not by text.
    if (isPeriodic(*def.timeUnit)) {
        auto [label, order] = cyclicTimeLabel(date, *def.timeUnit);
        categoryOrder.insert(label, order);
        return PlotValue::category(std::move(label));
    }
    return PlotValue::date(bucketStart(date, *def.timeUnit));
}

// Numbers and booleans become text so that they can act as categories; null becomes the empty
// category.
PlotValue categoryOf(const DataValue& value)
{
    switch (value.kind()) {
    case DataValue::Kind::string:
        return PlotValue::category(value.text());
    case DataValue::Kind::number:
        return PlotValue::category(formatChartNumber(value.rawNumber()));
    case DataValue::Kind::boolean:
        return PlotValue::category(value.rawBoolean() ? QStringLiteral("true") : QStringLiteral("false"));
    case DataValue::Kind::null:
        break;
    }
    return PlotValue::category(QString());
}

// Sorts its own copy, so the caller's order is untouched. The list must not be empty, as an even
// count reads the element before the middle: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
double medianOf(std::vector<double> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    const std::size_t middle = numbers.size() / 2;
    return numbers.size() % 2 ? numbers[middle] : (numbers[middle - 1] + numbers[middle]) * 0.5;
}

std::optional<PlotValue> temporalAggregate(const VLFieldDef& def, const std::vector<const DataRow*>& rows)
{
    // Dates can be compared but not summed or averaged here, so other aggregates give none.
    if (def.aggregate != VLAggregate::min && def.aggregate != VLAggregate::max)
        return std::nullopt;
    std::optional<Timestamp> chosen;
    for (const DataRow* row : rows) {
        const DataValue* value = row->find(*def.field);
        const std::optional<Timestamp> date = value ? value->dateValue() : std::nullopt;
        // The strict comparison keeps the first of equal dates, and rows without a readable date
        // are passed over.
        if (date && (!chosen || (def.aggregate == VLAggregate::min ? *date < *chosen : *date > *chosen)))
            chosen = date;
    }
    return chosen ? std::optional<PlotValue>(PlotValue::date(*chosen)) : std::nullopt;
}

std::optional<PlotValue> numericAggregate(const VLFieldDef& def, const std::vector<const DataRow*>& rows)
{
    std::vector<double> numbers;
    for (const DataRow* row : rows)
        if (const DataValue* value = row->find(*def.field))
            if (const std::optional<double> number = value->numberValue())
                numbers.push_back(*number);
    // Without this return, the mean would divide by zero and min, max and median would read from
    // an empty list.
    if (numbers.empty())
        return std::nullopt;
    double sum = 0;
    for (const double number : numbers)
        sum += number;
    switch (*def.aggregate) {
    case VLAggregate::sum:
        return PlotValue::number(sum);
    case VLAggregate::mean:
    case VLAggregate::average:
        // Divides by the rows that gave a number, not by the group's size: 2, 4 and a missing
        // value average to 3.
        return PlotValue::number(sum / double(numbers.size()));
    case VLAggregate::min:
        return PlotValue::number(*std::min_element(numbers.begin(), numbers.end()));
    case VLAggregate::max:
        return PlotValue::number(*std::max_element(numbers.begin(), numbers.end()));
    case VLAggregate::median:
        return PlotValue::number(medianOf(std::move(numbers)));
    // Counting needs no numbers, so aggregatedValue answers it before coming here.
    case VLAggregate::count:
        break;
    }
    return std::nullopt;
}

} // namespace

const DataValue* presentValue(const VLFieldDef& def, const DataRow& row)
{
    if (!def.field)
        return nullptr;
    const DataValue* value = row.find(*def.field);
    if (!value || value->isNull())
        return nullptr;
    if (value->kind() == DataValue::Kind::string && trimmedChartBlanks(value->text()).isEmpty())
        return nullptr;
    return value;
}

std::optional<PlotValue> plotValue(const ChannelEntry& entry, const DataRow& row, const BinTable& bins,
                                   CategoryOrder& categoryOrder)
{
    const VLFieldDef& def = entry.def;
    const DataValue* value = presentValue(def, row);
    if (!value)
        return std::nullopt;
    // Bins apply on this branch alone, looked up by the channel's own key. A present value that
    // does not read as a number yields none and does not fall back to a category.
    if (def.type == VLFieldType::quantitative) {
        const std::optional<double> number = value->numberValue();
        if (!number)
            return std::nullopt;
        const auto bin = bins.find(entry.key);
        if (bin == bins.end())
            return PlotValue::number(*number);
        const BinStep& b = bin->second;
        // The value is replaced by the start of its bin. With start 0 and step 5, 12 gives 5 *
        // floor(2.4) = 10; floor also takes -3 down to -5, where truncation would give 0.
        return PlotValue::number(b.start + b.step * std::floor((*number - b.start) / b.step));
    }
    if (def.type == VLFieldType::temporal) {
        const std::optional<Timestamp> date = value->dateValue();
        return date ? std::optional<PlotValue>(dateOnChannel(*date, def, categoryOrder)) : std::nullopt;
    }
    // A time unit makes a channel of another type try its value as a date first; if none can be
    // read, the value stays a category.
    if (def.timeUnit)
        if (const std::optional<Timestamp> date = value->dateValue())
            return dateOnChannel(*date, def, categoryOrder);
    return categoryOf(*value);
}

PlotValue plotValueOfDatum(const DataValue& datum, const VLFieldDef& def)
{
    // Numbers are tried before the type is looked at, so a datum that reads as a number stays one
    // even on a temporal channel.
    if (const std::optional<double> number = datum.numberValue())
        return PlotValue::number(*number);
    if (def.type == VLFieldType::temporal)
        if (const std::optional<Timestamp> date = datum.dateValue())
            return PlotValue::date(*date);
    return categoryOf(datum);
}

Timestamp bucketStart(Timestamp instant, VLTimeUnit unit)
{
    const UtcFields fields = utcFields(instant);
    switch (unit) {
    case VLTimeUnit::year:
        return utcMidnight(fields.year, 1, 1);
    case VLTimeUnit::yearquarter:
        // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7,
        // so July.
        return utcMidnight(fields.year, (fields.month - 1) / 3 * 3 + 1, 1);
    case VLTimeUnit::yearmonth:
        return utcMidnight(fields.year, fields.month, 1);
    case VLTimeUnit::yearweek:
        // Weekdays count from Sunday as 1, so a Wednesday, 4, goes back three days.
        return utcMidnight(fields.year, fields.month, fields.day) - std::chrono::days(fields.weekday - 1);
    // Units without a case of their own are cut to the start of the UTC day. dateOnChannel handles
    // the periodic ones before calling this.
    default:
        return utcMidnight(fields.year, fields.month, fields.day);
    }
}

std::optional<PlotValue> aggregatedValue(const VLFieldDef& def, const std::vector<const DataRow*>& rows)
{
    if (!def.aggregate)
        return std::nullopt;
    // Counting comes before the field check because it works without one: it then counts every
    // row, and with a field just the rows where presentValue finds something. An empty group
    // counts as 0, while the other aggregates give none.
    if (*def.aggregate == VLAggregate::count) {
        if (!def.field)
            return PlotValue::number(double(rows.size()));
        const auto present = std::count_if(rows.begin(), rows.end(),
                                           [&](const DataRow* row) { return presentValue(def, *row) != nullptr; });
        return PlotValue::number(double(present));
    }
    if (!def.field)
        return std::nullopt;
    if (def.type == VLFieldType::temporal)
        return temporalAggregate(def, rows);
    return numericAggregate(def, rows);
}

} // namespace keldra
