/*
 * Converts between calendar days and instants in one time zone, passing through Qt's date-times
 * both ways.
 */
#include "home/UserCalendar.h"

#include <QDateTime>

namespace keldra {

UserCalendar UserCalendar::system()
{
    return {QTimeZone::systemTimeZone(), QLocale()};
}

std::optional<Timestamp> UserCalendar::startOfDay(QDate day) const
{
    const QDateTime start = day.startOfDay(zone);
    // Turning the start back into a date exposes a skipped day, whose start lands on another date.
    if (!start.isValid() || start.toTimeZone(zone).date() != day)
        return std::nullopt;
    return timestamp::fromQDateTime(start);
}

QDate UserCalendar::day(Timestamp instant) const
{
    return timestamp::toQDateTime(instant).toTimeZone(zone).date();
}

} // namespace keldra
