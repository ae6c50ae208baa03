/*
 * Formats an event's start, a later end and, on a day other than today, the date in front.
 */
#include "memories/MemoryCalendarEventTime.h"

#include "core/ServerDate.h"
#include "platform/DateFormatter.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace keldra {

QString eventTimeRange(const std::optional<QString>& start, const std::optional<QString>& end, Timestamp now)
{
    const std::optional<Timestamp> begins = start ? parseServerDate(*start) : std::nullopt;
    if (!begins)
        return {};
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QLocale locale;
    QString text = date_formatter::shortTime(*begins, zone, locale);
    const std::optional<Timestamp> ends = end ? parseServerDate(*end) : std::nullopt;
    // An end equal to the start is dropped like an earlier one: 10:00 to 10:00 shows 10:00 alone.
    if (ends && *ends > *begins)
        text += QStringLiteral(" \u2013 ") + date_formatter::shortTime(*ends, zone, locale);
    // Both days are taken in one zone, and only the start decides: an event that began yesterday
    // and still runs shows its date.
    const QDate day = timestamp::toQDateTime(*begins).toTimeZone(zone).date();
    if (day == timestamp::toQDateTime(now).toTimeZone(zone).date())
        return text;
    return date_formatter::fromSkeleton(*begins, QStringLiteral("EEEMMMd"), zone, locale) + QLatin1Char(' ') + text;
}

} // namespace keldra
