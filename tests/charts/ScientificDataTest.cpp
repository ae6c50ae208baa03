/*
 * Reads tables from JSON records and CSV text, turns single values into numbers and timestamps,
 * and formats both for display. A dataset keeps its values as they were written; numberValue() and
 * dateValue() interpret them later and return nothing when the text doesn't fit. That is why the
 * CSV test expects strings even where a cell looks like a number.
 */
#include "charts/ScientificData.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

using namespace std::chrono;

// Adds the parts to midnight without any zone, so expected times are passed already shifted to
// UTC: 10:30 at +02:00 is written as 8, 30.
Timestamp utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0)
{
    return utcMidnight(year, month, day) + hours(hour) + minutes(minute) + seconds(second)
        + milliseconds(millisecond);
}

TEST(ScientificDatasetTest, RecordsTakeSortedKeysInFirstAppearanceOrder)
{
    const auto dataset = ScientificDataset::fromRecords(json::Json::parse(R"([{"b": 1, "a": "x"}, {"c": null, "a": true}])"));
    ASSERT_TRUE(dataset);
    // Keys are sorted within a record and new ones are added at the end: the first record gives a
    // and b, the second adds just c.
    EXPECT_EQ(dataset->columns, QStringList({"a", "b", "c"}));
    ASSERT_EQ(dataset->rows.size(), 2u);
    EXPECT_EQ(*dataset->rows[0].find("b"), DataValue::number(1));
    // An absent key gives a null pointer, while a key written as null gives a null value. The two
    // must stay distinct.
    EXPECT_EQ(dataset->rows[0].find("c"), nullptr);
    EXPECT_EQ(*dataset->rows[1].find("c"), DataValue::null());
    EXPECT_EQ(*dataset->rows[1].find("a"), DataValue::boolean(true));

    const auto empty = ScientificDataset::fromRecords(json::Json::parse("[]"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->columns.isEmpty());
    // An object at the top, a record that isn't an object and a nested value are all refused, and
    // one bad record rejects the whole input.
    for (const char* bad : {R"({"a": 1})", "[[1]]", R"([{"a": {"b": 1}}])", R"([{"a": 1}, 2])"})
        EXPECT_FALSE(ScientificDataset::fromRecords(json::Json::parse(bad))) << bad;
}

TEST(ScientificDatasetTest, CsvKeepsValuesAsWrittenAndDropsEmptyLines)
{
    // Header names are trimmed, so " b" becomes "b", but cells keep their spaces. A quoted field
    // may contain commas and line feeds, and a doubled quote inside it stands for one.
    const auto dataset = ScientificDataset::fromCsv("a, b\n 1 ,\n\n   \n\"x,\ny\"\"z\",2\r\n");
    ASSERT_TRUE(dataset);
    EXPECT_EQ(dataset->columns, QStringList({"a", "b"}));
    ASSERT_EQ(dataset->rows.size(), 2u);
    EXPECT_EQ(*dataset->rows[0].find("a"), DataValue::string(" 1 "));
    // A field with nothing in it reads as null, not as an empty string.
    EXPECT_EQ(*dataset->rows[0].find("b"), DataValue::null());
    EXPECT_EQ(*dataset->rows[1].find("a"), DataValue::string("x,\ny\"z"));
    EXPECT_EQ(*dataset->rows[1].find("b"), DataValue::string("2"));

    const auto headerOnly = ScientificDataset::fromCsv("a,b");
    ASSERT_TRUE(headerOnly);
    EXPECT_TRUE(headerOnly->rows.empty());
    // A quote after a field has started is text; a quote with a combining mark is another character.
    const auto quotes = ScientificDataset::fromCsv(QString::fromUtf8("a,b\nx\"y,\"\xCC\x81z\n"));
    ASSERT_TRUE(quotes);
    EXPECT_EQ(*quotes->rows[0].find("a"), DataValue::string("x\"y"));
    EXPECT_EQ(*quotes->rows[0].find("b"), DataValue::string(QString::fromUtf8("\"\xCC\x81z")));

    // Refused are a text without a header, a row with fewer fields than the header, a quote that
    // is never closed and a text of blank lines. A header without rows, as above, is fine.
    for (const char* bad : {"", "a,b\n1\n", "a\n\"open", "\n  \n"})
        EXPECT_FALSE(ScientificDataset::fromCsv(bad)) << bad;
}

TEST(DataValueTest, NumbersReadFromFiniteNumbersAndPlainDecimalText)
{
    // Blanks around the number are skipped, but the rest must be used up completely, so "12 kg"
    // and the unfinished exponent in "1e" give nothing.
    const struct {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {" 12.5\t", 12.5}, {"5.", 5}, {".5", 0.5}, {"+7", 7}, {"1e3", 1000}, {"-2E-1", -0.2},
        {"1,000", std::nullopt}, {"0x10", std::nullopt}, {".", std::nullopt}, {"inf", std::nullopt},
        {"12 kg", std::nullopt}, {"", std::nullopt}, {"1e", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataValue::string(c.text).numberValue(), c.number) << c.text;
    // Text too large for a double reads as infinity, although a stored infinity is refused below.
    // Callers can't take a returned number to be finite.
    EXPECT_EQ(DataValue::string("1e309").numberValue(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(DataValue::number(std::nan("")).numberValue());
    EXPECT_FALSE(DataValue::number(-std::numeric_limits<double>::infinity()).numberValue());
    EXPECT_FALSE(DataValue::boolean(true).numberValue());
    EXPECT_FALSE(DataValue::null().numberValue());
    EXPECT_NE(DataValue::number(std::nan("")), DataValue::number(std::nan("")));
    // 0.0 and -0.0 compare equal as doubles, so they need the same hash to be found in a hashed
    // container.
    EXPECT_EQ(hashValue(DataValue::number(0.0)), hashValue(DataValue::number(-0.0)));
}

TEST(DataValueTest, DatesReadInUtcUnlessTheTextNamesAZone)
{
    // An offset is subtracted to reach UTC, so 10:30 at +0530 becomes 5:00. A zone needs a time
    // before it, a fraction needs seconds, and days are checked against the calendar: February 29
    // exists in 2024 but not in 2023.
    const struct {
        const char* text;
        std::optional<Timestamp> date;
    } cases[] = {
        {"2024", utc(2024, 1, 1)},
        {"2024-03", utc(2024, 3, 1)},
        {"2024-01-01 10:30", utc(2024, 1, 1, 10, 30)},
        {"2024-01-01T10:30:00.5+02:00", utc(2024, 1, 1, 8, 30, 0, 500)},
        {"2024-01-01T10:30+0530", utc(2024, 1, 1, 5, 0)},
        {"2024-01-01T10:30:15Z", utc(2024, 1, 1, 10, 30, 15)},
        {"2024-02-29", utc(2024, 2, 29)},
        {"2024-01-01T10", std::nullopt},
        {"2024-01-01T24:00", std::nullopt},
        {"2024-01-01t10:30", std::nullopt},
        {"2024-01-01T10:30+20:00", std::nullopt},
        {"2024-01-01T10:30+053:0", std::nullopt},
        {"2024-01-01T10:30+:0530", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2024-04-31", std::nullopt},
        {"2024-13", std::nullopt},
        {"2024-01-01Z", std::nullopt},
        {"2024-01-01T10:30.5", std::nullopt},
        {"24-01-01", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataValue::string(c.text).dateValue(), c.date) << c.text;
    EXPECT_FALSE(DataValue::number(1700000000).dateValue());
}

TEST(ChartFormatTest, NumbersAndDatesPrintInTheUsersLocale)
{
    // 1234567 prints without separators, while 1234.5 and 1e15 get them. Negative zero loses its
    // sign.
    const struct {
        double value;
        const char* text;
    } numbers[] = {
        {3.0, "3"}, {-2.0, "-2"}, {-0.0, "0"}, {1234567.0, "1234567"}, {0.1234567, "0.123457"},
        {1234.5, "1,234.5"}, {1e15, "1,000,000,000,000,000"},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(formatChartNumber(c.value), QString::fromUtf8(c.text)) << c.value;

    // At 23:00 UTC it is already December 31 in zones to the east, so formatting in local time
    // there would change the day. The week form prints the date and no week number.
    const Timestamp late = utc(2024, 12, 30, 23);
    EXPECT_EQ(formatChartDate(late, CalendarComponent::year), "2024");
    EXPECT_EQ(formatChartDate(late, CalendarComponent::month), "Dec 2024");
    EXPECT_EQ(formatChartDate(late, CalendarComponent::quarter), "Q4 2024");
    EXPECT_EQ(formatChartDate(late, CalendarComponent::weekOfYear), "Dec 30, 2024");
    EXPECT_EQ(formatChartDate(late, std::nullopt), "Dec 30, 2024");
}

} // namespace
} // namespace keldra
