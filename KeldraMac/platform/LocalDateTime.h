#pragma once

#include "core/Timestamp.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace keldra {

// Wall-clock date and time texts without a zone ("2026-12-18T09:30:00"), read and written in the
// Gregorian calendar of a time zone. Seconds are dropped both ways.

// The text's year, month, day, hour and minute as an instant in the zone. Only the first 19
// characters count (fractions and any zone suffix are ignored); a 16-character text gains ":00".
// None when the text does not read as "yyyy-MM-ddTHH:mm:ss".
std::optional<Timestamp> parseLocalDateTime(const QString& text, const QTimeZone& zone);

// The instant's wall-clock minute in the zone as "YYYY-MM-DDTHH:MM:00".
QString formatLocalDateTime(Timestamp instant, const QTimeZone& zone);

} // namespace keldra
