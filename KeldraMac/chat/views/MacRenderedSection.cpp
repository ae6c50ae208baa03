#include "chat/views/MacRenderedSection.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace keldra {

std::vector<MacRenderedSection> renderedSections(const std::vector<DisplaySection>& sections, const QTimeZone& zone)
{
    std::vector<MacRenderedSection> rendered;
    rendered.reserve(sections.size());
    std::optional<QDate> previousDay;
    for (const DisplaySection& section : sections) {
        const QDate day = timestamp::toQDateTime(section.date()).toTimeZone(zone).date();
        rendered.push_back({section, !previousDay || *previousDay != day});
        previousDay = day;
    }
    return rendered;
}

} // namespace keldra
