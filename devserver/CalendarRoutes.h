#pragma once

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

// GET "/api/private/mobile/calendar/events": a few demo events around CalendarNow, those in the
// asked window; PUT and DELETE "/api/private/mobile/memories/{id}/calendar-link": links a memory
// to an event or removes the link, and with "?reject=" records that the user turned that event
// down for the memory. A link reaches the memory's shape row as its event id. The memory routes
// must be added first.
void addCalendarRoutes(Router& router, Store& store, ShapeLog& shapes, const CalendarNow& now);

std::vector<std::string> rejectedCalendarEvents(Store& store, const std::string& memoryId);

} // namespace keldra::devserver
