#pragma once

#include "core/Timestamp.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace keldra::date_formatter {

// The instant as a Unicode date pattern ("MMM d", "h:mm a") reads in the zone and locale: the
// locale's own month names and day-period texts. Empty when the pattern cannot be used.
QString format(Timestamp instant, const QString& pattern, const QTimeZone& zone, const QLocale& locale);

// The date alone in the locale's abbreviated style ("Dec 15, 2026").
QString abbreviatedDate(Timestamp instant, const QTimeZone& zone, const QLocale& locale);
// The date in the abbreviated style and the time in the short style ("Dec 15, 2026, 3:04 PM").
QString abbreviatedDateShortTime(Timestamp instant, const QTimeZone& zone, const QLocale& locale);

// The time alone in the locale's short style ("3:45 PM").
QString shortTime(Timestamp instant, const QTimeZone& zone, const QLocale& locale);

// The instant in the locale's own order and words for a skeleton of fields ("MMMd" gives "Dec 14").
QString fromSkeleton(Timestamp instant, const QString& skeleton, const QTimeZone& zone, const QLocale& locale);

// How far an instant lies from now in the locale's named words where it has them and wide units
// otherwise, in the largest whole unit up to years: "yesterday", "2 hours ago", "in 3 weeks".
QString relativeNamed(std::chrono::seconds offset, const QLocale& locale);
// The same in numbers only, as the platform's relative formatter reads by default: "1 day ago",
// "2 hours ago", "in 3 weeks".
QString relativeNumeric(std::chrono::seconds offset, const QLocale& locale);
// The same in the locale's abbreviated units: "2 hr. ago", "in 3 wk.", "2 yr. ago".
QString relativeAbbreviated(std::chrono::seconds offset, const QLocale& locale);

// An instant against now as the platform's relative formatter reads it with abbreviated units: the
// largest whole unit up to years, in numbers ("3 hr. ago", "2 wk. ago", "in 5 sec."). An unknown
// instant (Timestamp::min()) reads as the distant past.
QString relativeAbbreviated(Timestamp instant, Timestamp now, const QLocale& locale);

// How long from now to an instant or from it to now, without saying which, in the locale's wide
// units: its largest whole unit, and the next one down when that is not zero ("2 hours, 5 minutes",
// "3 days", "45 seconds"). Months are a twelfth of a year of 365.25 days.
QString relativeDuration(std::chrono::seconds offset, const QLocale& locale);

} // namespace keldra::date_formatter
