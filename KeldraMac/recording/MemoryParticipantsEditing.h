#pragma once

#include "api/models/MemoryCalendarEventInfo.h"

#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <optional>
#include <vector>

namespace keldra {

// What the participants box edits: a memory's participants, the last save's error, the invitees of
// the linked calendar event it offers to add, and the save of a new list of names.
class MemoryParticipantsEditing {
public:
    virtual ~MemoryParticipantsEditing() = default;

    virtual QStringList participants() const = 0;
    virtual std::optional<QString> participantsSaveError() const = 0;
    // Empty when there is no linked event.
    virtual std::vector<MemoryCalendarInvitee> calendarInvitees() const = 0;
    // Never throws: a refused save shows as the save error.
    virtual QCoro::Task<void> saveParticipants(QStringList names) = 0;
};

} // namespace keldra
