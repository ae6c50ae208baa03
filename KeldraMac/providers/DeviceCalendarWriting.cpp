/*
 * Turns the loosely typed field values of an action into one calendar event. The helper readers
 * answer none alike for a missing field, a wrong type and an unusable value, so fromFields alone
 * decides what ends the reading and what falls back. It settles the zone before the start, a
 * wall-clock text that needs one, then derives the end from the start.
 */
#include "providers/DeviceCalendarWriting.h"

#include "platform/LocalDateTime.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace keldra {

namespace {

constexpr qint64 fallbackMinutes = 30;

// Blank counts as missing: "  Standup " gives "Standup", while three spaces give none.
std::optional<QString> trimmedText(const std::map<QString, ActionJSON>& fields, const QString& key)
{
    const auto found = fields.find(key);
    if (found == fields.end() || !found->second.stringValue())
        return std::nullopt;
    QString text = found->second.stringValue()->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Whole minutes from the field; NaN, infinities, zero, negatives and values past what a 32-bit
// count of minutes holds are not a duration.
std::optional<qint64> durationMinutes(const std::map<QString, ActionJSON>& fields)
{
    const auto found = fields.find(QStringLiteral("durationMinutes"));
    if (found == fields.end() || !found->second.numberValue())
        return std::nullopt;
    const double value = *found->second.numberValue();
    if (!std::isfinite(value))
        return std::nullopt;
    // The fraction goes before the range check, so 45.9 gives 45 while 0.5 becomes 0 and is
    // refused. The upper bound is tested on the double, since converting one too large for the
    // integer is undefined.
    const double whole = std::trunc(value);
    if (whole < 1 || whole > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint64(whole);
}

QString inviteLine(const std::vector<ActionContact>& attendees)
{
    QStringList names;
    for (const ActionContact& contact : attendees) {
        // The two-argument arg fills both places in one pass, so a name that itself contains "%2"
        // stays as written.
        if (contact.name && !contact.name->isEmpty())
            names << QStringLiteral("%1 (%2)").arg(*contact.name, contact.email);
        else
            names << contact.email;
    }
    return QStringLiteral("Invite: ") + names.join(QStringLiteral(", "));
}

} // namespace

std::optional<DeviceCalendarEvent> DeviceCalendarEvent::fromFields(const std::map<QString, ActionJSON>& fields,
                                                                   const QTimeZone& fallback)
{
    const std::optional<QString> title = trimmedText(fields, QStringLiteral("title"));
    const std::optional<QString> startText = trimmedText(fields, QStringLiteral("start"));
    if (!title || !startText)
        return std::nullopt;
    QTimeZone zone = fallback;
    // A zone name Qt does not know is no error: the fallback stays.
    if (const std::optional<QString> named = trimmedText(fields, QStringLiteral("timeZone"))) {
        const QTimeZone candidate(named->toUtf8());
        if (candidate.isValid())
            zone = candidate;
    }
    // The action layer's own reader of wall-clock texts, so the event starts at the minute the
    // fields show.
    const std::optional<Timestamp> start = parseLocalDateTime(*startText, zone);
    if (!start)
        return std::nullopt;
    DeviceCalendarEvent event;
    event.title = *title;
    event.timeZone = zone;
    event.start = timestamp::toQDateTime(*start).toTimeZone(zone);
    if (!event.start.isValid())
        return std::nullopt;
    const std::optional<qint64> minutes = durationMinutes(fields);
    // Seconds are added as elapsed time: 90 minutes stay 90 across a one-hour clock change, though
    // the wall clock then moves by 30 or 150.
    event.end = event.start.addSecs(60 * minutes.value_or(fallbackMinutes));
    if (!event.end.isValid())
        event.end = event.start.addSecs(60 * fallbackMinutes);
    const auto attendees = fields.find(QStringLiteral("attendees"));
    if (attendees != fields.end())
        event.attendees = ActionContact::contacts(attendees->second);
    event.location = trimmedText(fields, QStringLiteral("location"));
    QStringList notes;
    if (const std::optional<QString> description = trimmedText(fields, QStringLiteral("description")))
        notes << *description;
    if (!event.attendees.empty())
        notes << inviteLine(event.attendees);
    // With neither a description nor attendees the notes stay unset rather than empty.
    if (!notes.isEmpty())
        event.notes = notes.join(QStringLiteral("\n\n"));
    return event;
}

} // namespace keldra
