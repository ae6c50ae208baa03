#pragma once

#include "api/models/ActionContact.h"
#include "api/models/ActionJSON.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// One event to copy into the user's own calendar. Nobody is invited: the people it was meant for
// are named in the notes.
struct DeviceCalendarEvent {
    QString title;
    QDateTime start;
    QDateTime end;
    QTimeZone timeZone;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::vector<ActionContact> attendees;

    // The event an action's field values describe, read in the zone the "timeZone" field names (else
    // the fallback); none without a title and a readable start. A duration that is not a positive
    // whole number of minutes a date can hold counts as missing: 30 minutes.
    static std::optional<DeviceCalendarEvent> fromFields(const std::map<QString, ActionJSON>& fields,
                                                         const QTimeZone& fallback);

    bool operator==(const DeviceCalendarEvent&) const = default;
};

// How writing an event into the user's calendar ended. Never thrown: a failure carries its sentence.
// Where the desktop runs no calendar store the event is handed to its calendar program instead,
// which asks the user whether to add it: handedOver, since nothing is known to be saved.
struct DeviceCalendarWriteResult {
    enum class Kind { saved, denied, failed, handedOver };

    Kind kind = Kind::failed;
    QString message;

    static DeviceCalendarWriteResult saved() { return {Kind::saved, {}}; }
    static DeviceCalendarWriteResult denied() { return {Kind::denied, {}}; }
    static DeviceCalendarWriteResult failed(QString message) { return {Kind::failed, std::move(message)}; }
    static DeviceCalendarWriteResult handedOver() { return {Kind::handedOver, {}}; }

    bool operator==(const DeviceCalendarWriteResult&) const = default;
};

// Writes events into the user's calendar.
class DeviceCalendarWriting {
public:
    virtual ~DeviceCalendarWriting() = default;

    virtual QCoro::Task<DeviceCalendarWriteResult> add(DeviceCalendarEvent event) = 0;
};

} // namespace keldra
