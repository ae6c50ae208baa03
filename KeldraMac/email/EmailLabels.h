#pragma once

#include "core/Timestamp.h"

#include <QString>
#include <QTimeZone>

namespace keldra {

// The short labels of an email's headers. Stateless; any thread.

// The display name of a From header: the name before "<", else the address inside it; "Unknown
// sender" for a blank header.
QString emailSenderName(const QString& from);
// The date and time in the user's locale (abbreviated date, short time); empty when the date is
// empty or cannot be read.
QString emailDateTime(const QString& date);
// The abbreviated date alone ("Jan 5, 2025" in English), in the user's locale and zone.
QString emailAbbreviatedDate(Timestamp instant);
// The time alone on the day of `now`, month and day in its year, else month, day and year, as
// days and years fall in the zone; empty when the date is empty or cannot be read.
QString emailListDate(const QString& date, Timestamp now, const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace keldra
