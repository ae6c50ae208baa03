#pragma once

#include "api/models/CalendarWindowEvent.h"
#include "core/JsonFwd.h"

#include <vector>

namespace keldra {

// The reply of the calendar events request: the window's events in the backend's order. A missing,
// null or mistyped required field anywhere fails the whole reply; unknown keys are ignored.
struct CalendarWindowResponse {
    std::vector<CalendarWindowEvent> events;

    bool operator==(const CalendarWindowResponse&) const = default;
};

// An invitee's flag is read from "self"; "isSelf" is no key of the wire.
void from_json(const json::Json& j, CalendarWindowInvitee& invitee);
void from_json(const json::Json& j, CalendarWindowEvent& event);
void from_json(const json::Json& j, CalendarWindowResponse& response);

} // namespace keldra
