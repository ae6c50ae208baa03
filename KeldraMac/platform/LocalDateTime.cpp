/*
 * Converts between wall-clock texts and instants with ICU calendars. Parsing takes two steps: a
 * shared strict formatter checks the text and reads it as if it were UTC, then the resulting
 * fields are set on a calendar of the wanted zone, which works out the instant. Formatting needs
 * only the second calendar, and takes no lock because that calendar is local to the call.
 */
#include "platform/LocalDateTime.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <mutex>

namespace keldra {

namespace {

icu::UnicodeString localDateTimeUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

icu::TimeZone* localDateTimeZone(const QTimeZone& zone)
{
    // An invalid zone counts as UTC.
    const QByteArray id = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
    return icu::TimeZone::createTimeZone(localDateTimeUnicode(QString::fromUtf8(id)));
}

// The one reader of the fixed form, made on first use. ICU formatters are not safe to share
// between threads, so reads take the lock.
struct LocalDateTimeReader {
    std::mutex lock;
    std::unique_ptr<icu::SimpleDateFormat> format;
};

LocalDateTimeReader& localDateTimeReader()
{
    static LocalDateTimeReader reader;
    // Runs once, even with several threads arriving together. If ICU cannot build the formatter,
    // format stays null and every parse returns none.
    static const bool made = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"yyyy-MM-dd'T'HH:mm:ss"),
                                                               icu::Locale("en_US_POSIX"), status);
        if (U_FAILURE(status))
            return false;
        // Strict reading refuses a month 13 or a 30 February instead of rolling it over into a
        // later date.
        format->setLenient(false);
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
        reader.format = std::move(format);
        return true;
    }();
    Q_UNUSED(made);
    return reader;
}

} // namespace

std::optional<Timestamp> parseLocalDateTime(const QString& text, const QTimeZone& zone)
{
    QString fixed = text;
    // "2026-12-18T09:30:15.250Z" becomes "2026-12-18T09:30:15", and "2026-12-18T09:30" gains its
    // seconds. Other lengths go on unchanged and fail in the strict read.
    if (fixed.size() >= 19)
        fixed.truncate(19);
    else if (fixed.size() == 16)
        fixed += QStringLiteral(":00");

    UDate parsed = 0;
    {
        LocalDateTimeReader& reader = localDateTimeReader();
        if (!reader.format)
            return std::nullopt;
        const std::lock_guard guard(reader.lock);
        const icu::UnicodeString source = localDateTimeUnicode(fixed);
        icu::ParsePosition position(0);
        parsed = reader.format->parse(source, position);
        // A partial read ("2026-12-18T09:30:00x" is cut to 19 already) or none fails.
        if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
            return std::nullopt;
    }

    UErrorCode status = U_ZERO_ERROR;
    // Must be UTC like the formatter, so that the fields come back exactly as written. The
    // calendar takes ownership of the zone.
    icu::GregorianCalendar written(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")), status);
    written.setTime(parsed, status);
    const int32_t year = written.get(UCAL_EXTENDED_YEAR, status);
    const int32_t month = written.get(UCAL_MONTH, status);
    const int32_t day = written.get(UCAL_DATE, status);
    const int32_t hour = written.get(UCAL_HOUR_OF_DAY, status);
    const int32_t minute = written.get(UCAL_MINUTE, status);
    if (U_FAILURE(status))
        return std::nullopt;

    icu::GregorianCalendar local(localDateTimeZone(zone), status);
    // A new calendar holds the current time; without clearing, its milliseconds would leak into
    // the result.
    local.clear();
    local.set(UCAL_EXTENDED_YEAR, year);
    local.set(UCAL_MONTH, month);
    local.set(UCAL_DATE, day);
    local.set(UCAL_HOUR_OF_DAY, hour);
    local.set(UCAL_MINUTE, minute);
    // 09:30:45 gives the instant of 09:30:00.
    local.set(UCAL_SECOND, 0);
    const UDate instant = local.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Timestamp(std::chrono::milliseconds(static_cast<long long>(instant)));
}

QString formatLocalDateTime(Timestamp instant, const QTimeZone& zone)
{
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar local(localDateTimeZone(zone), status);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    local.setTime(UDate(millis.count()), status);
    if (U_SUCCESS(status)) {
        // Each field has its own status, so one that fails takes its fallback without spoiling the
        // others.
        const auto field = [&local](UCalendarDateFields which, int fallback) {
            UErrorCode fieldStatus = U_ZERO_ERROR;
            const int32_t value = local.get(which, fieldStatus);
            return U_SUCCESS(fieldStatus) ? int(value) : fallback;
        };
        year = field(UCAL_EXTENDED_YEAR, 1970);
        // ICU counts months from 0: December is read as 11 and written as 12.
        month = field(UCAL_MONTH, 0) + 1;
        day = field(UCAL_DATE, 1);
        hour = field(UCAL_HOUR_OF_DAY, 0);
        minute = field(UCAL_MINUTE, 0);
    }
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:00", year, month, day, hour, minute);
}

} // namespace keldra
