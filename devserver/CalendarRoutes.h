#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// The instant the demo calendar's events are placed around: the system clock's, until a test sets one.
class CalendarNow {
public:
    void set(std::chrono::system_clock::time_point now);
    std::chrono::system_clock::time_point get() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::chrono::system_clock::time_point> now_;
};

// GET "/api/private/mobile/calendar/events": a few demo events around CalendarNow and across its
// week, those in the asked window; GET "/api/private/mobile/calendars": the demo's connected Google
// account with its calendars; PUT and DELETE "/api/private/mobile/memories/{id}/calendar-link": links a memory
// to an event or removes the link, and with "?reject=" records that the user turned that event
// down for the memory. A change reaches the memory's shape row as its event id and its meeting
// JSON, whose "calendarLink" holds the linked "event" and the "suggestions" not rejected. The
// memory routes must be added first.
void addCalendarRoutes(Router& router, Store& store, ShapeLog& shapes, const CalendarNow& now);

// The demo events around `now` as the events route serves them: a stand-up under way, a review
// later today, a local event without calendar, an all-day event and yesterday's one-to-one.
nlohmann::ordered_json demoCalendarEvents(std::chrono::system_clock::time_point now);

// Links the memory to the target's event, as a PUT would, unless it is linked already.
void storeCalendarLink(Store& store, const std::string& memoryId, const nlohmann::ordered_json& target);

std::vector<std::string> rejectedCalendarEvents(Store& store, const std::string& memoryId);

} // namespace keldra::devserver
