#include "chat/views/MacRenderedSection.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace keldra {

namespace {

// The calendar day of each instant in a zone. A conversation's sections mostly fall on the day of
// the one before, so the day is kept with the span it is known to cover, from the first instant
// found on it to the next midnight: an instant inside needs no conversion, which costs a look into
// the zone's transitions.
class ZoneDays {
public:
    explicit ZoneDays(const QTimeZone& zone) : zone_(zone) {}

    QDate dayOf(Timestamp instant)
    {
        if (day_ && instant >= from_ && instant < end_)
            return *day_;
        const QDate day = timestamp::toQDateTime(instant).toTimeZone(zone_).date();
        const QDateTime end = day.addDays(1).startOfDay(zone_);
        // A day the zone cannot bound (out of its range) is converted for every instant.
        day_ = end.isValid() ? std::optional(day) : std::nullopt;
        from_ = instant;
        end_ = timestamp::fromQDateTime(end);
        return day;
    }

private:
    QTimeZone zone_;
    std::optional<QDate> day_;
    Timestamp from_;
    Timestamp end_;
};

} // namespace

std::vector<MacRenderedSection> renderedSections(const std::vector<DisplaySection>& sections, const QTimeZone& zone)
{
    std::vector<MacRenderedSection> rendered;
    rendered.reserve(sections.size());
    ZoneDays days(zone);
    std::optional<QDate> previousDay;
    for (const DisplaySection& section : sections) {
        const QDate day = days.dayOf(section.date());
        rendered.push_back({section, !previousDay || *previousDay != day});
        previousDay = day;
    }
    return rendered;
}

} // namespace keldra
