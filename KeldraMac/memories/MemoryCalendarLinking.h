#pragma once

#include "api/models/CalendarWindowEvent.h"
#include "api/models/MemoryCalendarLinkTarget.h"
#include "core/Timestamp.h"

#include <QString>

#include <qcorotask.h>

#include <memory>
#include <vector>

namespace keldra {

class APIClient;

// The events of the user's included calendars within a time window, in the backend's order.
class CalendarWindowFetching {
public:
    virtual ~CalendarWindowFetching() = default;

    virtual QCoro::Task<std::vector<CalendarWindowEvent>> calendarEvents(Timestamp from, Timestamp to) = 0;
};

// What the calendar views need of the backend: the window's events, and linking a memory to an
// event or removing its link. Each throws the client's error.
class MemoryCalendarLinking : public CalendarWindowFetching {
public:
    virtual QCoro::Task<void> linkCalendarEvent(QString memoryId, MemoryCalendarLinkTarget target) = 0;
    virtual QCoro::Task<void> unlinkCalendarEvent(QString memoryId) = 0;

    // Through the backend client, which this keeps alive.
    static std::shared_ptr<MemoryCalendarLinking> through(std::shared_ptr<APIClient> client);
};

} // namespace keldra
