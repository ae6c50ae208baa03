/*
 * Words a due date and picks its tone, from calendar days in the given zone.
 */
#include "tasks/TaskDueText.h"

#include "platform/DateFormatter.h"

#include <QCoreApplication>

namespace keldra {

TaskDueText TaskDueText::of(const std::optional<Timestamp>& due, Timestamp now, const QTimeZone& zone,
                            const QLocale& locale)
{
    if (!due)
        return {QCoreApplication::translate("TaskDueText", "Set due date"), Tone::unset};
    const QDate day = timestamp::toQDateTime(*due).toTimeZone(zone).date();
    const QDate today = timestamp::toQDateTime(now).toTimeZone(zone).date();
    // Today is tested first, since a time earlier today is also before now.
    const Tone tone = day == today ? Tone::today : *due < now ? Tone::overdue : Tone::upcoming;
    // Dates, not hours: at 23:00, something due at 01:00 is "Tomorrow", though two hours away.
    const qint64 days = today.daysTo(day);
    if (days == 0)
        return {QCoreApplication::translate("TaskDueText", "Today"), tone};
    if (days == 1)
        return {QCoreApplication::translate("TaskDueText", "Tomorrow"), tone};
    if (days == -1)
        return {QCoreApplication::translate("TaskDueText", "Yesterday"), tone};
    return {date_formatter::format(*due, QStringLiteral("MMM d"), zone, locale), tone};
}

} // namespace keldra
