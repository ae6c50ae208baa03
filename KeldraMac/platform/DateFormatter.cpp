#include "DateFormatter.h"

#include <QDateTime>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/reldatefmt.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace keldra::date_formatter {

namespace {

icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale)
{
    return icu::Locale(locale.name().toUtf8().constData());
}

// For texts that count: Qt's C locale (LANG=C.UTF-8) is named "C", which ICU knows by no data of
// its own, so its words came from the default locale but its plural rules from the root, which
// has only "other" ("1 years"). ICU's POSIX locale keeps English words with English plurals; the
// C locale's dates and times keep their own patterns.
icu::Locale countingLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    return icuLocale(locale);
}

UDate icuDate(Timestamp instant)
{
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count());
}

// A pattern or a skeleton is the formatter's text; the styles take none.
enum class FormatterSource { pattern, skeleton, mediumDate, mediumDateShortTime, shortTime };

icu::DateFormat* makeFormatter(FormatterSource source, const QString& text, const icu::Locale& locale,
                               UErrorCode& status)
{
    switch (source) {
    case FormatterSource::pattern:
        return new icu::SimpleDateFormat(toUnicode(text), locale, status);
    case FormatterSource::skeleton:
        return icu::DateFormat::createInstanceForSkeleton(toUnicode(text), locale, status);
    case FormatterSource::mediumDate:
        return icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale);
    case FormatterSource::mediumDateShortTime:
        return icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale);
    case FormatterSource::shortTime:
        return icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale);
    }
    return nullptr;
}

// Making a formatter costs far more than formatting one date, and lists format thousands with
// a few patterns. ICU formatters must not be shared between threads: each thread keeps its own.
icu::DateFormat* cachedFormatter(FormatterSource source, const QString& text, const QTimeZone& zone,
                                 const QLocale& locale)
{
    using Key = std::tuple<FormatterSource, QString, QByteArray, QString>;
    thread_local std::map<Key, std::unique_ptr<icu::DateFormat>> formatters;
    Key key{source, text, zone.id(), locale.name()};
    const auto found = formatters.find(key);
    if (found != formatters.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> formatter(makeFormatter(source, text, icuLocale(locale), status));
    if (U_FAILURE(status) || !formatter)
        return nullptr;
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(QString::fromUtf8(zone.id()))));
    return formatters.emplace(std::move(key), std::move(formatter)).first->second.get();
}

// ICU reads a zone by its IANA name; one it cannot name (a POSIX rule in TZ such as "UTC+14:00")
// would read as GMT, so the instant is told in the offset Qt gives that zone at that moment.
bool icuKnows(const icu::DateFormat& formatter)
{
    icu::UnicodeString id;
    formatter.getTimeZone().getID(id);
    return id != icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID);
}

QString formatCached(FormatterSource source, Timestamp instant, const QString& text, const QTimeZone& zone,
                     const QLocale& locale)
{
    icu::DateFormat* formatter = cachedFormatter(source, text, zone, locale);
    if (!formatter)
        return QString();
    icu::UnicodeString formatted;
    if (icuKnows(*formatter) || !zone.isValid()) {
        formatter->format(icuDate(instant), formatted);
        return fromUnicode(formatted);
    }
    std::unique_ptr<icu::DateFormat> once(formatter->clone());
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(icuDate(instant)), QTimeZone::utc());
    once->adoptTimeZone(new icu::SimpleTimeZone(zone.offsetFromUtc(at) * 1000, toUnicode(QString::fromUtf8(zone.id()))));
    once->format(icuDate(instant), formatted);
    return fromUnicode(formatted);
}

} // namespace

QString format(Timestamp instant, const QString& pattern, const QTimeZone& zone, const QLocale& locale)
{
    return formatCached(FormatterSource::pattern, instant, pattern, zone, locale);
}

QString abbreviatedDate(Timestamp instant, const QTimeZone& zone, const QLocale& locale)
{
    return formatCached(FormatterSource::mediumDate, instant, {}, zone, locale);
}

QString abbreviatedDateShortTime(Timestamp instant, const QTimeZone& zone, const QLocale& locale)
{
    return formatCached(FormatterSource::mediumDateShortTime, instant, {}, zone, locale);
}

QString shortTime(Timestamp instant, const QTimeZone& zone, const QLocale& locale)
{
    return formatCached(FormatterSource::shortTime, instant, {}, zone, locale);
}

QString fromSkeleton(Timestamp instant, const QString& skeleton, const QTimeZone& zone, const QLocale& locale)
{
    return formatCached(FormatterSource::skeleton, instant, skeleton, zone, locale);
}

namespace {

// The largest whole unit from seconds to years (a month a twelfth of a Gregorian year), in the
// locale's wide words or in the style given; named ("yesterday") or numeric ("1 day ago").
QString relativeInLargestUnit(std::chrono::seconds offset, const QLocale& locale, bool numeric,
                              UDateRelativeDateTimeFormatterStyle style = UDAT_STYLE_LONG)
{
    using namespace std::chrono;
    struct Unit {
        seconds length;
        URelativeDateTimeUnit unit;
    };
    static constexpr Unit units[] = {
        {years(1), UDAT_REL_UNIT_YEAR}, {months(1), UDAT_REL_UNIT_MONTH}, {weeks(1), UDAT_REL_UNIT_WEEK},
        {days(1), UDAT_REL_UNIT_DAY},   {hours(1), UDAT_REL_UNIT_HOUR},   {minutes(1), UDAT_REL_UNIT_MINUTE},
    };
    const seconds magnitude = offset < seconds::zero() ? -offset : offset;
    const double sign = offset < seconds::zero() ? -1 : 1;
    double amount = double(magnitude.count());
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const Unit& candidate : units) {
        if (magnitude >= candidate.length) {
            amount = double(magnitude / candidate.length);
            unit = candidate.unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(countingLocale(locale), nullptr, style, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return QString();
    icu::UnicodeString text;
    if (numeric)
        formatter.formatNumeric(sign * amount, unit, text, status);
    else
        formatter.format(sign * amount, unit, text, status);
    return U_FAILURE(status) ? QString() : fromUnicode(text);
}

} // namespace

QString relativeNamed(std::chrono::seconds offset, const QLocale& locale)
{
    return relativeInLargestUnit(offset, locale, false);
}

QString relativeNumeric(std::chrono::seconds offset, const QLocale& locale)
{
    return relativeInLargestUnit(offset, locale, true);
}

QString relativeAbbreviated(std::chrono::seconds offset, const QLocale& locale)
{
    return relativeInLargestUnit(offset, locale, true, UDAT_STYLE_SHORT);
}

QString relativeAbbreviated(Timestamp instant, Timestamp now, const QLocale& locale)
{
    using std::chrono::seconds;
    const seconds from = std::chrono::duration_cast<seconds>(instant.time_since_epoch());
    const seconds to = std::chrono::duration_cast<seconds>(now.time_since_epoch());
    return relativeAbbreviated(from - to, locale);
}

QString relativeDuration(std::chrono::seconds offset, const QLocale& locale)
{
    using namespace std::chrono;
    using UnitMaker = icu::MeasureUnit* (*)(UErrorCode&);
    struct Unit {
        seconds length;
        UnitMaker make;
    };
    static const Unit units[] = {
        {seconds(31557600), &icu::MeasureUnit::createYear}, {seconds(2629800), &icu::MeasureUnit::createMonth},
        {weeks(1), &icu::MeasureUnit::createWeek},          {days(1), &icu::MeasureUnit::createDay},
        {hours(1), &icu::MeasureUnit::createHour},          {minutes(1), &icu::MeasureUnit::createMinute},
        {seconds(1), &icu::MeasureUnit::createSecond},
    };
    seconds left = offset < seconds::zero() ? -offset : offset;
    std::size_t first = std::size(units) - 1;
    for (std::size_t index = 0; index < std::size(units); ++index) {
        if (left >= units[index].length) {
            first = index;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    for (std::size_t index = first; index < std::min(first + 2, std::size(units)); ++index) {
        const auto amount = left / units[index].length;
        left -= amount * units[index].length;
        if (index > first && amount == 0)
            break;
        // Each measure owns the unit it is made with.
        measures.emplace_back(icu::Formattable(int64_t(amount)), units[index].make(status), status);
    }
    icu::MeasureFormat formatter(countingLocale(locale), UMEASFMT_WIDTH_WIDE, status);
    icu::UnicodeString text;
    icu::FieldPosition position;
    if (U_SUCCESS(status))
        formatter.formatMeasures(measures.data(), int32_t(measures.size()), text, position, status);
    return U_FAILURE(status) ? QString() : fromUnicode(text);
}

} // namespace keldra::date_formatter
