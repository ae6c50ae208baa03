#pragma once

#include "core/Timestamp.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace keldra::date_formatter {

// The instant as a Unicode date pattern ("MMM d", "h:mm a") reads in the zone and locale: the
// locale's own month names and day-period texts. Empty when the pattern cannot be used.
QString format(Timestamp instant, const QString& pattern, const QTimeZone& zone, const QLocale& locale);

} // namespace keldra::date_formatter
