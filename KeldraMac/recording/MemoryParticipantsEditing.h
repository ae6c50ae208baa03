#pragma once

#include "api/models/MemoryCalendarEventInfo.h"

#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace keldra {

// What the participants box needs of a model that owns a participant list: the entries in display
// order, the last refused save's message, the invitees of the linked calendar event, and the save
// of a complete new list. Main thread only.
class MemoryParticipantsEditing {
public:
    virtual ~MemoryParticipantsEditing() = default;

    virtual const QStringList& attendees() const = 0;
    virtual const std::optional<QString>& attendeesSaveError() const = 0;
    // Empty when there is no linked event.
    virtual std::vector<MemoryCalendarInvitee> calendarInvitees() const = 0;
    // Shows the list at once; a save that is not kept puts the kept list back and sets the save
    // error. Never throws.
    virtual QCoro::Task<void> saveAttendees(QStringList attendees) = 0;

    // Calls `changed` while the receiver lives, whenever any of the three values above changes.
    virtual void observeAttendees(QObject* receiver, std::function<void()> changed) = 0;
};

} // namespace keldra
