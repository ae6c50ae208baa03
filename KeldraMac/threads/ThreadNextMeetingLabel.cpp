/*
 * Builds the next-meeting line from a meeting, the Thread's likely next step and the current time.
 * The start is put into words by calendar day in the given zone, and the step replaces the
 * meeting's title only when it already mentions it.
 */
#include "threads/ThreadNextMeetingLabel.h"

#include "core/ServerDate.h"
#include "core/SpacesAndTabs.h"
#include "platform/DateFormatter.h"

#include <chrono>

namespace keldra {

namespace {

// Six days of 86,400 seconds. A start a full week ahead would carry the same weekday name as
// today.
constexpr std::chrono::seconds weekdayHorizon{518'400};

QDate dayIn(Timestamp instant, const QTimeZone& zone)
{
    return timestamp::toQDateTime(instant).toTimeZone(zone).date();
}

} // namespace

QString meetingTimeText(const ThreadNextMeeting& meeting, Timestamp now, const QTimeZone& zone, const QLocale& locale)
{
    const auto start = parseServerDate(meeting.start);
    if (!start)
        return {};
    const QString time = date_formatter::shortTime(*start, zone, locale);
    // Days are compared, not elapsed hours: at 23:30 a meeting at 00:15 is "Tomorrow", though 45
    // minutes away.
    const QDate startDay = dayIn(*start, zone);
    const QDate today = dayIn(now, zone);
    if (startDay == today)
        return QStringLiteral("Today ") + time;
    const QDate tomorrow = today.addDays(1);
    if (tomorrow.isValid() && startDay == tomorrow)
        return QStringLiteral("Tomorrow ") + time;
    // The difference is negative for a past start, which therefore takes this branch too.
    if (*start - now < weekdayHorizon)
        return date_formatter::fromSkeleton(*start, QStringLiteral("EEE"), zone, locale) + u' ' + time;
    return date_formatter::fromSkeleton(*start, QStringLiteral("MMMd"), zone, locale) + u' ' + time;
}

std::optional<QString> threadNextStepText(const std::optional<ThreadDetailResponse>& detail)
{
    if (!detail || !detail->currentStatus || detail->currentStatus->dismissed)
        return std::nullopt;
    const auto& step = detail->currentStatus->likelyNextStep;
    if (!step)
        return std::nullopt;
    return step->text;
}

QString nextMeetingLabel(const ThreadNextMeeting& meeting, const std::optional<QString>& nextStep, Timestamp now,
                         const QTimeZone& zone, const QLocale& locale)
{
    const QString title = trimmedSpacesAndTabs(meeting.title);
    const QString when = meetingTimeText(meeting, now, zone, locale);
    const QString separator = QStringLiteral(" \u00B7 ");
    if (nextStep) {
        QString step = nextStep->trimmed();
        // The title must be checked for emptiness, since every string contains the empty one. Both
        // sides are lower-cased by the locale's rules, so case does not matter.
        if (!step.isEmpty() && !title.isEmpty() && locale.toLower(step).contains(locale.toLower(title))) {
            // Drops one closing full stop so that it does not stand before the separator.
            if (step.endsWith(u'.'))
                step.chop(1);
            return QStringLiteral("Next: ") + step + separator + when;
        }
    }
    return QStringLiteral("Next ") + (title.isEmpty() ? QStringLiteral("meeting") : title) + separator + when;
}

} // namespace keldra
