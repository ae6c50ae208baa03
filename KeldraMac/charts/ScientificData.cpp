/*
 * Gives chart values their meaning: texts are recognised as numbers or dates, rows are looked up
 * and compared by column name, and numbers and dates are printed. Reading works in two stages, a
 * strict syntax check and then a conversion, so a text that fails either yields no value instead
 * of a partial one. Input is read by fixed rules independent of the locale, with dates held in
 * UTC, while output follows the user's locale through ICU. The formatters are cached per thread
 * and locale, whereas the calendar names are built once and shared.
 */
#include "charts/ScientificData.h"

#include <nlohmann/json.hpp>

#include <QLocale>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <locale.h>
#include <map>
#include <memory>

namespace keldra {

namespace {

QString chartQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The user's current locale, as ICU names it.
QByteArray currentLocaleName()
{
    return QLocale().name().toUtf8();
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "^[-+]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?$"
bool looksLikeChartNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype whole = 0;
    while (i < n && isAsciiDigit(text[i]))
        ++i, ++whole;
    qsizetype fraction = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i]))
            ++i, ++fraction;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, a lone point
    // does not.
    if (whole == 0 && fraction == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && isAsciiDigit(text[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == n;
}

// Reads exactly count ASCII digits at position; -1 when they are not there.
int chartDigits(QStringView text, qsizetype position, int count)
{
    // Callers rely on this length check: a result of 0 or more also proves that the text reaches
    // position + count.
    if (position + count > text.size())
        return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const QChar c = text[position + k];
        if (!isAsciiDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Defaults fill in what a shorter text leaves out: 2024 alone means 1 January at midnight UTC. The
// readers check digits, not calendar ranges, which dateValue tests.
struct ChartDateParts {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    int offsetSeconds = 0;
};

// The zone after a time: "Z", or a sign, two digits, an optional colon and two digits.
bool readChartZone(QStringView zone, ChartDateParts& parts)
{
    if (zone == u"Z")
        return true;
    if (zone.size() < 5 || zone.size() > 6 || (zone[0] != u'+' && zone[0] != u'-'))
        return false;
    // The one colon allowed stands between the hours and the minutes.
    if (zone.size() == 6 && zone[3] != u':')
        return false;
    QString plain = zone.toString();
    plain.remove(u':');
    if (plain.size() != 5)
        return false;
    const int hours = chartDigits(plain, 1, 2);
    const int minutes = chartDigits(plain, 3, 2);
    if (hours < 0 || minutes < 0)
        return false;
    const int sign = plain[0] == u'-' ? -1 : 1;
    // For +05:30 this gives 5 * 3600 + 30 * 60 = 19800 seconds.
    parts.offsetSeconds = sign * (hours * 3600 + minutes * 60);
    return std::abs(parts.offsetSeconds) <= 18 * 3600;
}

// The time after the date's "T" or space: "HH:MM", then ":SS", then ".f{1,3}", then a zone.
bool readChartTime(QStringView text, ChartDateParts& parts)
{
    parts.hour = chartDigits(text, 0, 2);
    if (parts.hour < 0 || text.size() < 5 || text[2] != u':')
        return false;
    parts.minute = chartDigits(text, 3, 2);
    if (parts.minute < 0)
        return false;
    qsizetype i = 5;
    if (i < text.size() && text[i] == u':') {
        parts.second = chartDigits(text, i + 1, 2);
        if (parts.second < 0)
            return false;
        i += 3;
        if (i < text.size() && text[i] == u'.') {
            qsizetype digits = 0;
            int value = 0;
            while (i + 1 + digits < text.size() && digits < 3 && isAsciiDigit(text[i + 1 + digits]))
                value = value * 10 + (text[i + 1 + digits].unicode() - u'0'), ++digits;
            if (digits == 0)
                return false;
            // Scales to milliseconds: .5 reads as 5 and becomes 500, .25 becomes 250. A fourth
            // digit is left for the zone reader, which refuses it.
            for (qsizetype pad = digits; pad < 3; ++pad)
                value *= 10;
            parts.millisecond = value;
            i += 1 + digits;
        }
    }
    return i == text.size() || readChartZone(text.mid(i), parts);
}

std::optional<ChartDateParts> readChartDateParts(QStringView text)
{
    ChartDateParts parts;
    parts.year = chartDigits(text, 0, 4);
    if (parts.year < 0)
        return std::nullopt;
    if (text.size() == 4)
        return parts;
    if (text[4] != u'-' || (parts.month = chartDigits(text, 5, 2)) < 0)
        return std::nullopt;
    if (text.size() == 7)
        return parts;
    if (text.size() < 10 || text[7] != u'-' || (parts.day = chartDigits(text, 8, 2)) < 0)
        return std::nullopt;
    if (text.size() == 10)
        return parts;
    if ((text[10] != u'T' && text[10] != u' ') || !readChartTime(text.mid(11), parts))
        return std::nullopt;
    return parts;
}

ChartCalendar makeChartCalendar()
{
    ChartCalendar result;
    ChartCalendar* calendar = &result;
    calendar->localeName = QString::fromUtf8(currentLocaleName());
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icu::Locale(currentLocaleName().constData()), status);
    if (U_FAILURE(status))
        return result;
    int32_t count = 0;
    const icu::UnicodeString* months = symbols.getShortMonths(count);
    for (int32_t m = 0; m < std::min<int32_t>(count, 12); ++m)
        calendar->shortMonths[std::size_t(m)] = chartQString(months[m]);
    const icu::UnicodeString* weekdays = symbols.getShortWeekdays(count);
    for (int32_t w = 1; w < std::min<int32_t>(count, 8); ++w) // ICU counts Sunday as 1
        calendar->shortWeekdays[std::size_t(w - 1)] = chartQString(weekdays[w]);
    return result;
}

// ICU formatters must not be shared between threads: each thread keeps its own, per locale.
const icu::number::LocalizedNumberFormatter& chartNumberFormatter()
{
    // A change of locale adds an entry instead of altering an old one, and map nodes do not move,
    // so references returned earlier in this thread stay valid.
    thread_local std::map<QByteArray, icu::number::LocalizedNumberFormatter> formatters;
    const QByteArray locale = currentLocaleName();
    auto found = formatters.find(locale);
    if (found == formatters.end()) {
        auto formatter = icu::number::NumberFormatter::with()
                             .precision(icu::number::Precision::minMaxSignificantDigits(1, 6))
                             .locale(icu::Locale(locale.constData()));
        found = formatters.emplace(locale, std::move(formatter)).first;
    }
    return found->second;
}

// The key holds the skeleton's address, not its characters, so pass string literals: a reused
// buffer with new contents would fetch the formatter built for the old ones. The cache owns the
// returned formatter, which is for the calling thread alone.
icu::DateFormat* chartDateFormatter(const char16_t* skeleton)
{
    using Key = std::pair<QByteArray, const char16_t*>;
    thread_local std::map<Key, std::unique_ptr<icu::DateFormat>> formatters;
    Key key{currentLocaleName(), skeleton};
    auto found = formatters.find(key);
    if (found == formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateFormat> formatter(
            icu::DateFormat::createInstanceForSkeleton(skeleton, icu::Locale(key.first.constData()), status));
        // A failure is cached as a null pointer, so it is not retried and callers must test for
        // null.
        if (U_FAILURE(status))
            formatter.reset();
        else
            formatter->adoptTimeZone(icu::TimeZone::createTimeZone(u"UTC"));
        found = formatters.emplace(std::move(key), std::move(formatter)).first;
    }
    return found->second.get();
}

} // namespace

// The C locale's decimal conversion, whatever the process locale is: overflow gives infinity.
double cLocaleDouble(const QByteArray& text, bool* consumedAll)
{
    // Created once and kept for the life of the process, since numbers must read the same when the
    // process locale uses a decimal comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale);
    *consumedAll = end == text.constData() + text.size();
    return value;
}

// Line breaks are not blanks, while a no-break space (U+00A0) is: 12 followed by a line feed is
// not read as a number.
bool isChartBlank(QChar c)
{
    return c == u'\t' || c == u' ' || (c.unicode() > 0x7f && c.category() == QChar::Separator_Space);
}

// The result points into the caller's text, so that text must outlive it; an all-blank text gives
// an empty view.
QStringView trimmedChartBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isChartBlank(text[start]))
        ++start;
    while (end > start && isChartBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

std::optional<double> DataValue::numberValue() const
{
    switch (kind()) {
    case Kind::number:
        return std::isfinite(rawNumber()) ? std::optional<double>(rawNumber()) : std::nullopt;
    case Kind::string: {
        const QStringView trimmed = trimmedChartBlanks(text());
        // The conversion alone would also take hexadecimal, inf and nan, so the pattern is tested
        // first. It admits ASCII only, which makes toLatin1 lossless.
        if (!looksLikeChartNumber(trimmed))
            return std::nullopt;
        bool consumedAll = false;
        const double value = cLocaleDouble(trimmed.toLatin1(), &consumedAll);
        return consumedAll ? std::optional<double>(value) : std::nullopt;
    }
    // Booleans and null are not numbers here; true does not read as 1.
    default:
        return std::nullopt;
    }
}

std::optional<Timestamp> DataValue::dateValue() const
{
    using namespace std::chrono;
    if (kind() != Kind::string)
        return std::nullopt;
    const std::optional<ChartDateParts> parts = readChartDateParts(trimmedChartBlanks(text()));
    if (!parts || parts->month < 1 || parts->month > 12 || parts->hour > 23 || parts->minute > 59
        || parts->second > 59)
        return std::nullopt;
    const year_month_day date{year(parts->year), month(unsigned(parts->month)), day(unsigned(parts->day))};
    // Catches days the month lacks, such as 30 February.
    if (parts->day < 1 || !date.ok())
        return std::nullopt;
    // Subtracting the offset turns local time into UTC: 2024-03-05T01:30+02:00 becomes 23:30 on 4
    // March.
    return Timestamp(sys_days(date)) + hours(parts->hour) + minutes(parts->minute) + seconds(parts->second)
        + milliseconds(parts->millisecond) - seconds(parts->offsetSeconds);
}

std::size_t hashValue(const DataValue& value)
{
    const std::size_t kind = std::size_t(value.kind());
    std::size_t payload = 0;
    switch (value.kind()) {
    case DataValue::Kind::string:
        payload = qHash(value.text());
        break;
    case DataValue::Kind::number:
        // 0.0 and -0.0 compare equal, so they must hash alike; both are hashed as 0.0.
        payload = std::hash<double>{}(value.rawNumber() == 0 ? 0.0 : value.rawNumber());
        break;
    case DataValue::Kind::boolean:
        payload = value.rawBoolean() ? 1 : 0;
        break;
    case DataValue::Kind::null:
        break;
    }
    return payload * 31 + kind;
}

// Tries the exact spelling first, then normalised forms, so the common case costs no normalising.
// The pointer leads into the row's vector and may dangle once append or set adds an entry.
const DataValue* DataRow::find(const QString& column) const
{
    for (const auto& entry : entries_)
        if (entry.first == column)
            return &entry.second;
    // The key in another spelling: a composed or decomposed accent is the same key.
    const auto plain = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (plain(column))
        return nullptr;
    const QString canonical = column.normalized(QString::NormalizationForm_C);
    for (const auto& entry : entries_)
        if (!plain(entry.first) && entry.first.normalized(QString::NormalizationForm_C) == canonical)
            return &entry.second;
    return nullptr;
}

// Matches the exact spelling, without find's second pass, and replaces in place, so the entry
// order is kept.
void DataRow::set(const QString& column, DataValue value)
{
    for (auto& entry : entries_)
        if (entry.first == column) {
            entry.second = std::move(value);
            return;
        }
    entries_.emplace_back(column, std::move(value));
}

// Order does not count, and a missing column differs from one holding null. Equal sizes let a
// one-way check suffice as long as column names are distinct. A row holding a NaN is unequal even
// to itself.
bool DataRow::operator==(const DataRow& other) const
{
    if (entries_.size() != other.entries_.size())
        return false;
    for (const auto& entry : entries_) {
        const DataValue* theirs = other.find(entry.first);
        if (!theirs || !(*theirs == entry.second))
            return false;
    }
    return true;
}

const ChartCalendar& chartCalendar()
{
    // Built on first use, then fixed: a later locale change reaches the formatters but not these
    // names.
    static const ChartCalendar calendar = makeChartCalendar();
    return calendar;
}

UtcFields utcFields(Timestamp instant)
{
    using namespace std::chrono;
    // floor rounds towards the past, so one second before 1970 falls on 31 December 1969 at hour
    // 23; a truncating cast would pick 1 January.
    const sys_days dayStart = floor<days>(instant);
    const year_month_day date(dayStart);
    UtcFields fields;
    fields.year = int(date.year());
    fields.month = int(unsigned(date.month()));
    fields.day = int(unsigned(date.day()));
    // c_encoding counts Sunday as 0, the field counts it as 1.
    fields.weekday = int(weekday(dayStart).c_encoding()) + 1;
    fields.hour = int(duration_cast<hours>(instant - dayStart).count());
    return fields;
}

// Undoes utcFields for whole days. The arguments are not checked; month must be 1 to 12.
Timestamp utcMidnight(int year, int month, int day)
{
    using namespace std::chrono;
    return Timestamp(sys_days(year_month_day(std::chrono::year(year), std::chrono::month(unsigned(month)),
                                             std::chrono::day(unsigned(day)))));
}

QString formatChartNumber(double value)
{
    // The 1e15 bound keeps the cast to qint64 in range. 1234567 prints without grouping, while
    // 1234567.5 goes to ICU and, in US English, gives 1,234,570.
    if (std::isfinite(value) && value == std::nearbyint(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = chartNumberFormatter().formatDouble(value, status).toString(status);
    return U_FAILURE(status) ? QString::number(value, 'g', 6) : chartQString(text);
}

QString formatChartDate(Timestamp instant, std::optional<CalendarComponent> unit)
{
    // Day, weekOfYear and no unit at all keep this full date. A skeleton names the fields; ICU
    // picks their order for the locale.
    const char16_t* skeleton = u"yMMMd";
    if (unit == CalendarComponent::year)
        skeleton = u"y";
    else if (unit == CalendarComponent::month)
        skeleton = u"yMMM";
    else if (unit == CalendarComponent::quarter)
        skeleton = u"yQQQ";
    icu::DateFormat* formatter = chartDateFormatter(skeleton);
    if (!formatter)
        return QString();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(milliseconds.count()), text);
    return chartQString(text);
}

} // namespace keldra
