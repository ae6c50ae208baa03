/*
 * Prepares the texts shown for a Thread refresh of a given choice: when it last ran, when it runs
 * next, how long it takes and what it costs. The constructor looks up the last run of that choice
 * and formats its figures, or falls back to typical ones marked as such. Dates are worded by
 * calendar day in the given calendar's zone, and numbers that cannot be converted yield a fallback
 * text instead of a bad cast.
 */
#include "ThreadRefreshFigures.h"

#include "platform/DateFormatter.h"

#include <QDateTime>

#include <cmath>

namespace keldra {

namespace {

constexpr double typicalCostUsd = 0.5;
// Outside this many milliseconds from 1970 no calendar date exists to show (and microseconds
// would overflow).
constexpr double latestMilliseconds = 8.64e15;
// Doubles at or past 2^63 do not fit a 64-bit integer.
constexpr double integerLimit = 9223372036854775808.0;

double typicalSeconds(ThreadRefreshChoice choice)
{
    // In seconds: these come out as "about 45 minutes" and "about 5 minutes".
    return choice == ThreadRefreshChoice::historical ? 2700 : 300;
}

// Rounded half away from zero, when the result fits a 64-bit integer.
std::optional<qint64> roundedWhole(double value)
{
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded >= integerLimit || rounded < -integerLimit)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<Timestamp> instantFromMilliseconds(std::optional<double> milliseconds)
{
    // The range check must precede the conversion: the largest value allowed, times 1000, is
    // 8.64e18, still below the 64-bit limit of about 9.22e18.
    if (!milliseconds || !std::isfinite(*milliseconds) || std::abs(*milliseconds) > latestMilliseconds)
        return std::nullopt;
    const auto micros = static_cast<std::int64_t>(std::llround(*milliseconds * 1000));
    return Timestamp{std::chrono::microseconds(micros)};
}

QDateTime local(Timestamp instant, const ThreadTrackCalendar& calendar)
{
    return timestamp::toQDateTime(instant).toTimeZone(calendar.zone);
}

QString timeText(Timestamp instant, const ThreadTrackCalendar& calendar)
{
    return date_formatter::shortTime(instant, calendar.zone, calendar.locale);
}

QString monthDayText(Timestamp instant, const ThreadTrackCalendar& calendar)
{
    return date_formatter::fromSkeleton(instant, QStringLiteral("MMMd"), calendar.zone, calendar.locale);
}

QString costText(double amount)
{
    // A cost of 0.004 would otherwise print as "$0.00"; an exact zero still does.
    if (amount > 0 && amount < 0.01)
        return QStringLiteral("less than $0.01");
    return u'$' + QString::number(amount, 'f', 2);
}

// The shortest decimal that reads back as the value, with at least one digit after the point.
QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    // Turns "2" into "2.0"; text in exponent form is left alone.
    return text;
}

} // namespace

ThreadRefreshFigures::ThreadRefreshFigures(ThreadRefreshChoice choice, const std::optional<ThreadRefreshInfo>& info,
                                           Timestamp now, const ThreadTrackCalendar& calendar)
{
    std::optional<ThreadRefreshInfo::LastRun> run;
    if (info) {
        // Info may be present without a run of this choice; run then stays empty, just as without
        // info.
        if (const auto found = info->lastRun.find(thread_refresh_choice::toRaw(choice)); found != info->lastRun.end())
            run = found->second;
    }
    // Only a run flagged as recorded goes unmarked; figures of any other run count as typical.
    const QString suffix = run && run->recorded ? QString() : QStringLiteral(" (typical)");

    lastRefreshed = pastText(instantFromMilliseconds(info ? info->lastRefreshedAt : std::nullopt), now, calendar);
    // Without a scheduled time the text is "Daily".
    nextScheduled = info && info->nextScheduledAt ? futureText(*info->nextScheduledAt, now, calendar)
                                                  : QStringLiteral("Daily");
    eta = run ? durationText(run->durationMs / 1000) : QString();
    // A recorded duration too large or not a number says nothing of the next run: show the typical
    // one, marked so.
    eta = eta.isEmpty() ? durationText(typicalSeconds(choice)) + QStringLiteral(" (typical)") : eta + suffix;
    // The cost shares the suffix with the duration, so a missing run gives "$0.50 (typical)".
    cost = costText(run ? run->costUsd : typicalCostUsd) + suffix;
}

QString ThreadRefreshFigures::pastText(std::optional<Timestamp> date, Timestamp now,
                                       const ThreadTrackCalendar& calendar)
{
    if (!date)
        return QStringLiteral("Not yet");
    const QDate day = local(*date, calendar).date();
    const QDate today = local(now, calendar).date();
    const QString time = timeText(*date, calendar);
    if (day == today)
        return QStringLiteral("Today, ") + time;
    // Steps by calendar day, not by 24 hours, so a day made longer or shorter by a clock change
    // still counts as one.
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday, ") + time;
    return monthDayText(*date, calendar) + QStringLiteral(", ") + time;
}

QString ThreadRefreshFigures::futureText(Timestamp date, Timestamp now, const ThreadTrackCalendar& calendar)
{
    const QDateTime moment = local(date, calendar);
    const QDate today = local(now, calendar).date();
    const int hour = moment.time().hour();
    const QString time = timeText(date, calendar);
    // 16:59 is still "Today", 17:00 is "Tonight".
    if (moment.date() == today)
        return (hour <= 16 ? QStringLiteral("Today, ") : QStringLiteral("Tonight, ")) + time;
    // The hours before 5:00 belong to the night that starts today: 04:30 on the next date reads
    // "Tonight", 05:00 reads "Tomorrow".
    if (moment.date() == today.addDays(1))
        return (hour < 5 ? QStringLiteral("Tonight, ") : QStringLiteral("Tomorrow, ")) + time;
    return monthDayText(date, calendar) + QStringLiteral(", ") + time;
}

// Rounds to whole minutes first and then picks the unit, so 5,340 seconds give "about 89 minutes"
// and 5,400 give "about 1.5 hours". Empty when the minutes do not fit an integer, which the
// constructor takes as the sign to use the typical duration.
QString ThreadRefreshFigures::durationText(double seconds)
{
    const std::optional<qint64> counted = roundedWhole(seconds / 60);
    if (!counted)
        return QString();
    // Anything that rounds below one minute, zero and negative values included, shows as one
    // minute.
    const qint64 minutes = std::max<qint64>(*counted, 1);
    if (minutes <= 89)
        return QStringLiteral("about %1 %2").arg(minutes).arg(minutes == 1 ? "minute" : "minutes");
    // Six minutes are a tenth of an hour: 95 minutes make 15.83 tenths, rounded to 16, so 1.6
    // hours. The result is read unchecked because a sixth of a 64-bit count fits again.
    const double hours = double(*roundedWhole(double(minutes) / 6)) / 10;
    return QStringLiteral("about ") + decimalText(hours) + QStringLiteral(" hours");
}

} // namespace keldra
