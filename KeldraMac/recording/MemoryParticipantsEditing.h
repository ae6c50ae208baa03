#pragma once

#include "api/models/CalendarWindowEvent.h"

#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <optional>
#include <vector>

namespace keldra {

// What the participants box edits: a memory's participants, the last save's error, the calendar
// invitees it offers as suggestions, and the save of a new list of names.
class MemoryParticipantsEditing {
public:
    virtual ~MemoryParticipantsEditing() = default;

    virtual QStringList participants() const = 0;
    virtual std::optional<QString> participantsSaveError() const = 0;
    virtual std::vector<CalendarWindowInvitee> participantSuggestions() const = 0;
    virtual QCoro::Task<void> saveParticipants(QStringList names) = 0;
};

} // namespace keldra
