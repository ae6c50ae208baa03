#pragma once

#include "api/models/CalendarWindowEvent.h"
#include "core/Timestamp.h"

#include <QCoroTask>

#include <vector>

namespace keldra {

class APIClient;

// The backend's calendar window. Sends through the client it is given, which must outlive every call.
class CalendarEndpoints {
public:
    explicit CalendarEndpoints(const APIClient& client) : client_(client) {}

    // The events from `from` up to `to`, in the backend's order.
    QCoro::Task<std::vector<CalendarWindowEvent>> calendarEvents(Timestamp from, Timestamp to) const;

private:
    const APIClient& client_;
};

} // namespace keldra
