#pragma once

#include "api/models/MemoryCalendarLinkTarget.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;

// The calendar event a memory is linked to. Sends through the client it is given, which must
// outlive every call.
class MemoryCalendarLinkEndpoints {
public:
    explicit MemoryCalendarLinkEndpoints(const APIClient& client) : client_(client) {}

    // PUT ".../calendar-link"; an automatic link says so with "source": "auto".
    QCoro::Task<void> linkCalendarEvent(QString memoryId, MemoryCalendarLinkTarget target, bool isAutomatic) const;
    // DELETE ".../calendar-link?reject=<event id>": the event must not be linked to the memory again.
    QCoro::Task<void> rejectCalendarEvent(QString memoryId, QString eventId) const;

private:
    const APIClient& client_;
};

} // namespace keldra
