#pragma once

#include "core/Timestamp.h"

#include <QDate>
#include <QLocale>
#include <QTimeZone>

#include <optional>

namespace keldra {

// The user's calendar for the home timeline: the zone its days are cut in and the locale its texts
// are written in. Injected, so that tests and the program never read the process's zone behind it.
struct UserCalendar {
    QTimeZone zone;
    QLocale locale;

    // The desktop's own zone and locale.
    static UserCalendar system();

    // The first instant of the day; none for a day the zone skips (a date line moved over it).
    std::optional<Timestamp> startOfDay(QDate day) const;
    // The day an instant falls on.
    QDate day(Timestamp instant) const;
};

} // namespace keldra
