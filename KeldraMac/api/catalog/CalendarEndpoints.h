#pragma once

#include "api/models/CalendarAccountChoices.h"
#include "api/models/CalendarWindowEvent.h"
#include "core/Timestamp.h"

#include <QCoroTask>

#include <vector>

namespace keldra {

class APIClient;

// The user's connected calendars as the backend sees them. Sends through the client it is given,
// which must outlive every call.
class CalendarEndpoints {
public:
    explicit CalendarEndpoints(const APIClient& client) : client_(client) {}

    // The events of the window from `from` up to `to`, in the backend's order; both instants go
    // out in UTC to the second ("2025-03-02T23:00:00Z").
    QCoro::Task<std::vector<CalendarWindowEvent>> calendarEvents(Timestamp from, Timestamp to) const;
    // The connected calendar accounts with their calendars, in the backend's order.
    QCoro::Task<std::vector<CalendarAccountChoices>> calendarAccounts() const;
    // Includes or leaves out one calendar; answered with every account as the backend now has it.
    QCoro::Task<std::vector<CalendarAccountChoices>> setCalendarChoice(CalendarChoiceChange change) const;
    // Asks the backend to link the recent past recordings to their events.
    QCoro::Task<CalendarBackfillResponse> startCalendarBackfill() const;
    // Ends the connection; the identifier travels as a query value.
    QCoro::Task<void> disconnectCalendarAccount(const QString& providerId) const;

private:
    const APIClient& client_;
};

} // namespace keldra
