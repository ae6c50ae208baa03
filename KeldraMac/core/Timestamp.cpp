/*
 * Converts instants between strict internet text, seconds since 2001 and QDateTime, with whole
 * microseconds as the common form. Parsing runs left to right through one DigitReader, each step
 * starting where the last one stopped, and a failed step or leftover text gives none.
 */
#include "Timestamp.h"

#include "DigitReader.h"

#include <QTimeZone>

#include <cmath>

namespace keldra::timestamp {

using namespace std::chrono;

namespace {

constexpr sys_days referenceDate = sys_days{year{2001} / January / 1};

// Keeps six digits and reads past the rest without rounding: "5" gives 500000 and "1234567" gives
// 123456.
std::optional<microseconds> fraction(DigitReader& in)
{
    if (!in.peekDigit())
        return std::nullopt;
    long long micros = 0;
    int count = 0;
    while (in.peekDigit()) {
        const int digit = *in.digits(1);
        if (count < 6)
            micros = micros * 10 + digit;
        ++count;
    }
    for (int i = count; i < 6; ++i)
        micros *= 10;
    return microseconds{micros};
}

} // namespace

std::optional<Timestamp> parseInternetDateTime(QStringView text, bool withFractionalSeconds)
{
    DigitReader in(text);
    const auto t = in.dateAndTime(u'T');
    if (!t)
        return std::nullopt;
    microseconds frac{0};
    if (withFractionalSeconds) {
        if (!in.take(u'.'))
            return std::nullopt;
        const auto f = fraction(in);
        if (!f)
            return std::nullopt;
        frac = *f;
    }
    const auto off = in.zoneOffsetMinutes(true);
    if (!off || !in.atEnd())
        return std::nullopt;

    const year_month_day date{year{t->year}, month{unsigned(t->month)}, day{unsigned(t->day)}};
    // A second of 60 passes here, and the sum below carries it into the next minute.
    if (!date.ok() || t->hour > 23 || t->minute > 59 || t->second > 60)
        return std::nullopt;
    const auto local = sys_days{date} + hours{t->hour} + minutes{t->minute} + seconds{t->second} + frac;
    // Local time minus its offset is UTC: 12:00 with an offset of 120 minutes becomes 10:00.
    return time_point_cast<microseconds>(local - minutes{*off});
}

QString formatInternetDateTime(Timestamp instant)
{
    // floor rounds down before 1970 too, so half a second before the epoch prints as 23:59:59 of
    // the previous day rather than with a negative time.
    const auto secs = floor<seconds>(instant);
    const auto days = floor<std::chrono::days>(secs);
    const year_month_day date{days};
    const hh_mm_ss time{secs - days};
    return QString::asprintf("%04d-%02u-%02uT%02d:%02d:%02lldZ", int(date.year()), unsigned(date.month()),
                             unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                             static_cast<long long>(time.seconds().count()));
}

double secondsSinceReferenceDate(Timestamp instant)
{
    return duration<double>(instant - referenceDate).count();
}

Timestamp fromSecondsSinceReferenceDate(double seconds)
{
    // Rounded, because most decimal fractions are inexact as a double and truncation could lose a
    // microsecond.
    return time_point_cast<microseconds>(referenceDate) + microseconds{std::llround(seconds * 1e6)};
}

QDateTime toQDateTime(Timestamp instant)
{
    const auto millis = duration_cast<milliseconds>(instant.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
}

Timestamp fromQDateTime(const QDateTime& dateTime)
{
    return Timestamp{milliseconds{dateTime.toMSecsSinceEpoch()}};
}

} // namespace keldra::timestamp
