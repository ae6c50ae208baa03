#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

namespace keldra {

// The one instant type of the program, to the microsecond, in UTC.
using Timestamp = std::chrono::sys_time<std::chrono::microseconds>;

namespace timestamp {

// Strict RFC 3339 internet date-time: "YYYY-MM-DDTHH:MM:SS", then fractional seconds exactly when
// withFractionalSeconds is true, then "Z" or a numeric "+HH:MM"/"-HH:MM" offset.
std::optional<Timestamp> parseInternetDateTime(QStringView text, bool withFractionalSeconds);

// "YYYY-MM-DDTHH:MM:SSZ" in UTC, to the second.
QString formatInternetDateTime(Timestamp instant);

// Seconds since 2001-01-01 00:00:00 UTC: the default JSON form of a date in request bodies.
double secondsSinceReferenceDate(Timestamp instant);
Timestamp fromSecondsSinceReferenceDate(double seconds);

QDateTime toQDateTime(Timestamp instant);
Timestamp fromQDateTime(const QDateTime& dateTime);

} // namespace timestamp
} // namespace keldra
