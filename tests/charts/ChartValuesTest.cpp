/*
 * Tables of inputs and expected results pin down how chart values are derived from raw data: bin
 * starts and steps, labels for cyclic time units, plotted values of rows and datums, aggregates
 * over a group, and what a mark datum takes from its channels. Small builders make the timestamps,
 * field definitions and one-column rows, and they agree on the field name "v", which the aggregate
 * records use too. Input that can't be read is expected to give an empty optional, not zero. The
 * tests share no state; within one of them a category order is passed to two calls and gathers
 * entries from both.
 */
#include "charts/ChartBins.h"
#include "charts/ChartMarkDatum.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

using namespace std::chrono;

// The sum starts from UTC midnight, so expected dates don't shift with the time zone of the
// machine that runs the tests.
Timestamp at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return utcMidnight(year, month, day) + hours(hour) + minutes(minute);
}

// The field is fixed to "v", the same key that rowOf fills. A test that needs another field, or
// none, changes the returned copy.
VLFieldDef def(std::optional<VLFieldType> type, std::optional<VLAggregate> aggregate = std::nullopt,
               std::optional<VLTimeUnit> timeUnit = std::nullopt)
{
    VLFieldDef d;
    d.field = QStringLiteral("v");
    d.type = type;
    d.aggregate = aggregate;
    d.timeUnit = timeUnit;
    return d;
}

// Without a value the key is left out of the row altogether, which is how a missing cell differs
// from one that holds null.
DataRow rowOf(std::optional<DataValue> value)
{
    DataRow row;
    if (value)
        row.set("v", *value);
    return row;
}

TEST(ChartBinsTest, NiceBinsStartAndStep)
{
    // The step is the smallest round one that keeps within maxbins, and the start is the minimum
    // rounded down to a multiple of it. For -7 to 7 with 10 bins a step of 1 would need 14 bins,
    // so the step is 2 and the start -8. For 3 to 97 with 20 bins, a step of 5 from 0 to 100 just
    // fits. A range without width still gets a usable step.
    const struct {
        qint64 maxbins;
        double min, max, start, step;
    } cases[] = {
        {10, 0, 100, 0, 10}, {10, 0, 1, 0, 0.1}, {20, 3, 97, 0, 5}, {10, 0, 0, 0, 0.1}, {10, 50, 50, 50, 5},
        {10, -7, 7, -8, 2},
    };
    for (const auto& c : cases) {
        const std::optional<BinStep> bins = niceBins(c.maxbins, c.min, c.max);
        ASSERT_TRUE(bins) << c.min << ".." << c.max;
        EXPECT_DOUBLE_EQ(bins->start, c.start) << c.min << ".." << c.max;
        EXPECT_DOUBLE_EQ(bins->step, c.step) << c.min << ".." << c.max;
    }
}

TEST(ChartBinsTest, DegenerateBinsEndWithoutAStep)
{
    const double inf = std::numeric_limits<double>::infinity();
    // No step can be worked out here: a bin limit of zero or less, an infinite or NaN bound, a
    // span of the smallest positive double, and bounds that are finite but whose difference,
    // 3.4e308, overflows to infinity. The call must return empty rather than loop or divide its
    // way to a bad step.
    const struct {
        qint64 maxbins;
        double min, max;
    } cases[] = {
        {0, 0, 10}, {-3, 0, 10}, {10, 0, inf}, {10, std::nan(""), 1}, {10, 0, 5e-324}, {10, -1.7e308, 1.7e308},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(niceBins(c.maxbins, c.min, c.max)) << c.maxbins << " " << c.min << ".." << c.max;
}

TEST(ChartBinsTest, CyclicLabelsAndPlottableMarks)
{
    // The second half of the pair is the number that orders the label. 5 March 2024 is a Tuesday
    // and gives 3, so Sunday counts as 1. The half hour doesn't round 23 up.
    const Timestamp instant = at(2024, 3, 5, 23, 30);
    EXPECT_EQ(cyclicTimeLabel(instant, VLTimeUnit::hours), std::pair(QStringLiteral("23"), 23.0));
    EXPECT_EQ(cyclicTimeLabel(instant, VLTimeUnit::day), std::pair(QStringLiteral("Tue"), 3.0));
    EXPECT_EQ(cyclicTimeLabel(instant, VLTimeUnit::month), std::pair(QStringLiteral("Mar"), 3.0));

    // A bar can stand on y alone, while a line needs more than that. An arc isn't satisfied by x
    // and y, since theta is still unset.
    ChartMarkDatum onlyY;
    onlyY.y = PlotValue::number(1);
    EXPECT_TRUE(onlyY.isPlottable(VLMarkType::bar));
    EXPECT_FALSE(onlyY.isPlottable(VLMarkType::line));
    ChartMarkDatum xy = onlyY;
    xy.x = PlotValue::number(1);
    EXPECT_FALSE(xy.isPlottable(VLMarkType::arc));
    // The kind is part of equality, so the number 1 and the category "1" stay two values even
    // though they read the same.
    EXPECT_NE(PlotValue::number(1), PlotValue::category("1"));
    EXPECT_NE(PlotValue::number(std::nan("")), PlotValue::number(std::nan("")));
    EXPECT_EQ(PlotValue::date(instant), PlotValue::date(instant));
    // 0.0 and -0.0 compare equal as doubles, so their hashes have to agree or a hash table would
    // hold both as separate keys.
    EXPECT_EQ(hashValue(PlotValue::number(0.0)), hashValue(PlotValue::number(-0.0)));
}

TEST(ChannelValuesTest, RowValuesFollowTheFieldType)
{
    // Bins are looked up by channel name, so they apply to "x" and not to "color". With start 0
    // and step 5 a number moves down to the start of its bin: 7 gives 5, 10 stays 10, and -0.5
    // gives -5 because the rounding is towards minus infinity, not towards zero.
    const BinTable bins{{"x", BinStep{0, 5}}};
    // Time units cut a date back to the start of its period. Weeks start on Sunday: Wednesday 15
    // May 2024 gives 12 May, Sunday 12 May gives itself, and 2 January 2024 gives 31 December of
    // the year before. Text that isn't a date stays a category for a nominal field, and a bare
    // number is no date for a temporal one.
    const struct {
        VLFieldDef def;
        std::optional<DataValue> value;
        std::optional<PlotValue> plotted;
    } cases[] = {
        {def(VLFieldType::quantitative), DataValue::string(" 12 "), PlotValue::number(12)},
        {def(VLFieldType::quantitative), DataValue::string("12 kg"), std::nullopt},
        {def(VLFieldType::quantitative), DataValue::boolean(true), std::nullopt},
        {def(VLFieldType::quantitative), std::nullopt, std::nullopt},
        {def(VLFieldType::quantitative), DataValue::number(7), PlotValue::number(5)},
        {def(VLFieldType::quantitative), DataValue::number(10), PlotValue::number(10)},
        {def(VLFieldType::quantitative), DataValue::number(-0.5), PlotValue::number(-5)},
        {def(VLFieldType::nominal), DataValue::number(7), PlotValue::category("7")},
        {def(VLFieldType::nominal), DataValue::boolean(true), PlotValue::category("true")},
        {def(VLFieldType::nominal), DataValue::string(" a "), PlotValue::category(" a ")},
        {def(VLFieldType::nominal), DataValue::string("   "), std::nullopt},
        {def(VLFieldType::temporal), DataValue::number(1700000000), std::nullopt},
        {def(VLFieldType::temporal, std::nullopt, VLTimeUnit::yearmonth), DataValue::string("2024-05-17"),
         PlotValue::date(at(2024, 5, 1))},
        {def(VLFieldType::temporal, std::nullopt, VLTimeUnit::yearquarter), DataValue::string("2024-08-20"),
         PlotValue::date(at(2024, 7, 1))},
        {def(VLFieldType::temporal, std::nullopt, VLTimeUnit::yearweek), DataValue::string("2024-05-15T10:00"),
         PlotValue::date(at(2024, 5, 12))},
        {def(VLFieldType::temporal, std::nullopt, VLTimeUnit::yearweek), DataValue::string("2024-05-12T10:00"),
         PlotValue::date(at(2024, 5, 12))},
        {def(VLFieldType::temporal, std::nullopt, VLTimeUnit::yearweek), DataValue::string("2024-01-02"),
         PlotValue::date(at(2023, 12, 31))},
        {def(VLFieldType::nominal, std::nullopt, VLTimeUnit::month), DataValue::string("soon"), PlotValue::category("soon")},
    };
    for (const auto& c : cases) {
        CategoryOrder order;
        // Numbers go through the binned channel and other values through the unbinned one. The
        // nominal 7 still comes out as "7", which shows that bins leave categories alone.
        const bool binned = c.value && c.value->kind() == DataValue::Kind::number;
        const ChannelEntry entry{binned ? "x" : "color", c.def};
        EXPECT_EQ(plotValue(entry, rowOf(c.value), bins, order), c.plotted)
            << (c.value && c.value->kind() == DataValue::Kind::string ? c.value->text().toStdString() : "");
        // Truncating units and plain values leave the order untouched, and so does the month unit
        // when its text can't be read as a date.
        EXPECT_TRUE(order.isEmpty());
    }
    // Cyclic units give categories, whose alphabetical order would be wrong, so plotValue also
    // records a sort number for each label. Both calls write into this one map.
    CategoryOrder order;
    const ChannelEntry hours{"x", def(VLFieldType::temporal, std::nullopt, VLTimeUnit::hours)};
    EXPECT_EQ(plotValue(hours, rowOf(DataValue::string("2024-05-01T07:30")), bins, order), PlotValue::category("7"));
    const ChannelEntry month{"x", def(VLFieldType::temporal, std::nullopt, VLTimeUnit::month)};
    EXPECT_EQ(plotValue(month, rowOf(DataValue::string("2024-05-01")), bins, order), PlotValue::category("May"));
    EXPECT_EQ(order, (CategoryOrder{{"7", 7}, {"May", 5}}));
}

TEST(ChannelValuesTest, DatumsReadAsNumbersFirst)
{
    // The number reading wins even over a nominal type. Date text, in contrast, becomes a date
    // just for a temporal field, and null becomes an empty category instead of no value.
    EXPECT_EQ(plotValueOfDatum(DataValue::string("5"), def(VLFieldType::nominal)), PlotValue::number(5));
    EXPECT_EQ(plotValueOfDatum(DataValue::boolean(true), def(VLFieldType::nominal)), PlotValue::category("true"));
    EXPECT_EQ(plotValueOfDatum(DataValue::string("2024-01-01"), def(VLFieldType::temporal)), PlotValue::date(at(2024, 1, 1)));
    EXPECT_EQ(plotValueOfDatum(DataValue::string("2024-01-01"), def(VLFieldType::nominal)), PlotValue::category("2024-01-01"));
    EXPECT_EQ(plotValueOfDatum(DataValue::null(), def(std::nullopt)), PlotValue::category(""));
}

TEST(ChannelValuesTest, AggregatesOverAGroup)
{
    // The row pointers point into the local dataset, which must live until aggregatedValue has
    // returned. The records must parse, since the optional is dereferenced unchecked.
    const auto aggregate = [](const VLFieldDef& d, const char* records) {
        const ScientificDataset data = *ScientificDataset::fromRecords(nlohmann::ordered_json::parse(records));
        std::vector<const DataRow*> rows;
        for (const DataRow& row : data.rows)
            rows.push_back(&row);
        return aggregatedValue(d, rows);
    };
    // Of these seven records 1, "a" and true count as values. Null, empty text, blank text and the
    // missing key don't. With no field set, count takes the rows themselves and gives 7.
    const char* seven = R"([{"v": 1}, {"v": null}, {"v": ""}, {"v": " "}, {"v": "a"}, {"v": true}, {}])";
    EXPECT_EQ(aggregate(def(VLFieldType::quantitative, VLAggregate::count), seven), PlotValue::number(3));
    VLFieldDef countAll = def(std::nullopt, VLAggregate::count);
    countAll.field.reset();
    EXPECT_EQ(aggregate(countAll, seven), PlotValue::number(7));
    // The number 1 and the text "2" are averaged to 1.5; "x" and true are left out of both the sum
    // and the divisor.
    EXPECT_EQ(aggregate(def(VLFieldType::quantitative, VLAggregate::mean), R"([{"v": 1}, {"v": "2"}, {"v": "x"}, {"v": true}])"),
              PlotValue::number(1.5));
    // The values are sorted first, and an even count takes the mean of the middle two: 1, 2, 3, 10
    // gives (2 + 3) / 2.
    EXPECT_EQ(aggregate(def(VLFieldType::quantitative, VLAggregate::median), R"([{"v": 3}, {"v": 1}, {"v": 2}, {"v": 10}])"),
              PlotValue::number(2.5));
    EXPECT_EQ(aggregate(def(VLFieldType::quantitative, VLAggregate::median), R"([{"v": 5}])"), PlotValue::number(5));
    // A sum over no readable number is absent, not 0. The same holds for a sum that names no
    // field.
    EXPECT_EQ(aggregate(def(VLFieldType::quantitative, VLAggregate::sum), R"([{"v": "x"}, {}])"), std::nullopt);
    VLFieldDef sumAll = def(std::nullopt, VLAggregate::sum);
    sumAll.field.reset();
    EXPECT_EQ(aggregate(sumAll, R"([{"v": 1}])"), std::nullopt);
    // The number 5 is no date and is skipped. Minimum and maximum keep the date type, while a mean
    // of dates has no result.
    const char* dates = R"([{"v": "2024-03-01"}, {"v": "2023-01-05"}, {"v": 5}])";
    EXPECT_EQ(aggregate(def(VLFieldType::temporal, VLAggregate::min), dates), PlotValue::date(at(2023, 1, 5)));
    EXPECT_EQ(aggregate(def(VLFieldType::temporal, VLAggregate::max), dates), PlotValue::date(at(2024, 3, 1)));
    EXPECT_EQ(aggregate(def(VLFieldType::temporal, VLAggregate::mean), dates), std::nullopt);
    EXPECT_EQ(dateUnit(VLTimeUnit::yearweek), CalendarComponent::weekOfYear);
    EXPECT_EQ(dateUnit(VLTimeUnit::hours), std::nullopt);
}

TEST(ChartMarkDatumTest, ColourGroupThetaAndReadouts)
{
    VLFieldDef price = def(VLFieldType::quantitative, VLAggregate::sum);
    price.field = "price";
    VLFieldDef untitled = def(VLFieldType::nominal);
    // The title is set but empty, which is not the same as unset: its readout label stays empty
    // instead of falling back to the field name.
    untitled.title = VLNullable<QString>::of(QString());
    const std::vector<ChannelEntry> channels{{"x", {}}, {"tooltip.0", price}, {"tooltip.1", untitled}, {"tooltip.2", price}};

    const ChartMarkDatum plain = ChartMarkDatum::make(4, {{"x", PlotValue::number(1)}, {"y", PlotValue::category("a")}}, channels);
    EXPECT_EQ(plain.id, 4);
    EXPECT_EQ(plain.y, PlotValue::category("a"));
    EXPECT_FALSE(plain.series || plain.group || plain.colorValue || plain.theta);
    EXPECT_TRUE(plain.tooltip.empty());

    // A numeric colour goes to colorValue and forms no series or group. A theta that isn't a
    // number is dropped.
    const ChartMarkDatum numeric = ChartMarkDatum::make(0, {{"color", PlotValue::number(3.5)}, {"theta", PlotValue::category("t")}}, channels);
    EXPECT_EQ(numeric.colorValue, 3.5);
    EXPECT_FALSE(numeric.series || numeric.group || numeric.theta);

    // The group joins detail and colour in that order, so marks of one series in different details
    // stay apart. Readout lines follow the order of the channels, and "tooltip.1" yields no line
    // because it has no value here.
    const ChartMarkDatum grouped = ChartMarkDatum::make(0, {{"color", PlotValue::category("A")}, {"detail", PlotValue::category("east")},
                                                            {"tooltip.0", PlotValue::number(1234.5)}, {"tooltip.2", PlotValue::number(2)}}, channels);
    EXPECT_EQ(grouped.series, QStringLiteral("A"));
    EXPECT_EQ(grouped.group, QStringLiteral("east \u00B7 A"));
    EXPECT_EQ(grouped.tooltip, (std::vector<ReadoutLine>{{"Sum of price", "1,234.5"}, {"Sum of price", "2"}}));

    EXPECT_EQ(ChartMarkDatum::make(0, {{"detail", PlotValue::category("east")}}, channels).group, QStringLiteral("east"));
    EXPECT_EQ(ChartMarkDatum::make(0, {{"color", PlotValue::date(at(2024, 5, 2))}}, channels).series, QStringLiteral("May 2, 2024"));
    EXPECT_EQ(ChartMarkDatum::make(0, {{"tooltip.1", PlotValue::category("z")}}, channels).tooltip,
              (std::vector<ReadoutLine>{{"", "z"}}));
}

} // namespace
} // namespace keldra
