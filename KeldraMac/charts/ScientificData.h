#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace keldra {

// One cell of a chart's table: text, a number, a boolean or null.
class DataValue {
public:
    enum class Kind { string, number, boolean, null };

    static DataValue string(QString text) { return DataValue(Payload(std::in_place_index<0>, std::move(text))); }
    static DataValue number(double value) { return DataValue(Payload(std::in_place_index<1>, value)); }
    static DataValue boolean(bool value) { return DataValue(Payload(std::in_place_index<2>, value)); }
    static DataValue null() { return DataValue(Payload(std::in_place_index<3>)); }

    // A JSON scalar; none for an array or an object.
    static std::optional<DataValue> fromJson(const json::Json& value);

    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    // The payload of that kind; only valid for a value of that kind.
    const QString& text() const { return std::get<0>(payload_); }
    double rawNumber() const { return std::get<1>(payload_); }
    bool rawBoolean() const { return std::get<2>(payload_); }

    // A finite number: the number itself, or a text that reads as one (C locale).
    std::optional<double> numberValue() const;
    // An instant read from a text in the chart date forms, in UTC unless the text names a zone.
    std::optional<Timestamp> dateValue() const;
    // The value as a label: text as it is, "true" or "false", a number as charts print it, null empty.
    QString labelText() const;

    // Numbers compare as floats, so a NaN is unequal to itself.
    bool operator==(const DataValue& other) const = default;

private:
    using Payload = std::variant<QString, double, bool, std::monostate>;
    explicit DataValue(Payload payload) : payload_(std::move(payload)) {}
    Payload payload_;
};

std::size_t hashValue(const DataValue& value);

// One record of a dataset: the values under their column names. A record read from JSON holds
// only the keys it had, so a missing key is not the same as a null value.
class DataRow {
public:
    const DataValue* find(const QString& column) const;
    // Sets the value under the column, replacing one already there.
    void set(const QString& column, DataValue value);
    // Adds a value under a column the row does not hold yet.
    void append(const QString& column, DataValue value) { entries_.emplace_back(column, std::move(value)); }
    void reserve(std::size_t count) { entries_.reserve(count); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<std::pair<QString, DataValue>>& entries() const { return entries_; }

    bool operator==(const DataRow& other) const;

private:
    std::vector<std::pair<QString, DataValue>> entries_;
};

// The table every chart draws from.
struct ScientificDataset {
    QStringList columns;
    std::vector<DataRow> rows;

    // A JSON array of objects of scalars; none for anything else. Keys that are canonically
    // equivalent (composed or decomposed accents) are one column.
    static std::optional<ScientificDataset> fromRecords(const json::Json& records);
    // Comma-separated text with a header line; values stay text, untrimmed. None when a quote is
    // left open, a row's width differs from the header's or nothing is left.
    static std::optional<ScientificDataset> fromCsv(const QString& csv);

    bool operator==(const ScientificDataset& other) const = default;
};

// Calendar fields a date is shown or bucketed by.
enum class CalendarComponent { year, quarter, month, weekOfYear, day };

// The Gregorian calendar in UTC with the locale of first use: the names of months and weekdays.
struct ChartCalendar {
    QString localeName;
    std::array<QString, 12> shortMonths;
    std::array<QString, 7> shortWeekdays; // Sunday first
};
const ChartCalendar& chartCalendar();

// The calendar date and time of an instant in UTC, and back.
struct UtcFields {
    int year = 1970;
    int month = 1;
    int day = 1;
    int weekday = 5; // 1 = Sunday ... 7 = Saturday
    int hour = 0;
};
UtcFields utcFields(Timestamp instant);
Timestamp utcMidnight(int year, int month, int day);

// Whole numbers below 1e15 as plain integers, anything else with 1 to 6 significant digits in
// the user's locale.
QString formatChartNumber(double value);
// The date in UTC with the unit's fields, in the user's locale: year; year and month; year and
// quarter; else year, month and day.
QString formatChartDate(Timestamp instant, std::optional<CalendarComponent> unit);

// Spaces (every space separator) and tabs: the blanks chart values are trimmed of.
// The C locale's conversion of a whole text (decimal, hexadecimal, "inf", "nan"), whatever the
// process locale is; overflow gives infinity. consumedAll tells whether nothing followed the number.
double cLocaleDouble(const QByteArray& text, bool* consumedAll);

bool isChartBlank(QChar c);
QStringView trimmedChartBlanks(QStringView text);

} // namespace keldra
