#pragma once

#include <QString>

#include <optional>

namespace keldra::DigestDate {

struct Components {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The parts of a "YYYY-MM-DD" text; none for any other form. Ranges are not checked.
std::optional<Components> components(const QString& text);
// "Tue, Mar 5" in English whatever the locale, the day never moved by the time zone; a text that
// is no readable day comes back unchanged.
QString shortLabel(const QString& text);
// The day the given number of days later (earlier when negative), in the same form; a text that is
// no readable day comes back unchanged.
QString shifted(const QString& text, int days);

} // namespace keldra::DigestDate
