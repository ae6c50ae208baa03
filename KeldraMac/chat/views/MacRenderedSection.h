#pragma once

#include "chat/DisplaySection.h"

#include <QString>
#include <QTimeZone>

#include <vector>

namespace keldra {

// One section as the chat list draws it: whether a date divider stands above it. Equal values
// draw the same, so a section that changed (an answer that grew) compares unequal.
struct MacRenderedSection {
    DisplaySection section;
    bool showDateDivider = false;

    const QString& id() const { return section.id(); }
    bool operator==(const MacRenderedSection&) const = default;
};

// The sections in order, with a divider above the first and above every one whose date falls on
// another calendar day in `zone` than the date of the one before it.
std::vector<MacRenderedSection> renderedSections(const std::vector<DisplaySection>& sections,
                                                 const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace keldra
