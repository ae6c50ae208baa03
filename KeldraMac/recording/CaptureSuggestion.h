#pragma once

#include "api/models/CalendarWindowEvent.h"
#include "api/models/CaptureInputValue.h"
#include "core/Timestamp.h"
#include "recording/CaptureSelection.h"

#include <QRegularExpression>

#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// What kind of meeting a calendar event is, and which of its events are happening now. Pure
// functions over the events the caller loaded.

// "stand-?up|daily scrum|daily sync", case-insensitive, searched anywhere in a title.
const QRegularExpression& standupTitlePattern();

// The trimmed name, else the part of the trimmed address before its first "@"; none without either.
std::optional<CapturePerson> capturePerson(const CalendarWindowInvitee& invitee);
// The other person of a two-person event of which exactly one invitee is the user.
std::optional<CapturePerson> oneOnOneCounterpart(const std::vector<CalendarWindowInvitee>& invitees);
// The invitees other than the user, as people, in their order.
std::vector<CapturePerson> capturePeople(const std::optional<CalendarWindowEvent>& event);

// Events under way at now or starting within ten minutes (an event without a usable end lasts an
// hour; all-day events never count), with their parsed starts, in input order.
std::vector<std::pair<CalendarWindowEvent, Timestamp>> currentEventCandidates(
    const std::vector<CalendarWindowEvent>& events, Timestamp now);
// The current event that started last; of equal starts the first.
std::optional<CalendarWindowEvent> currentCalendarEvent(const std::vector<CalendarWindowEvent>& events, Timestamp now);
// The current events, latest start first (stable).
std::vector<CalendarWindowEvent> currentCalendarEvents(const std::vector<CalendarWindowEvent>& events, Timestamp now);

// A stand-up by its title, else a one-on-one by its invitees, else a meeting.
CaptureSelection suggestedCaptureSelection(const std::optional<CalendarWindowEvent>& event);

} // namespace keldra
