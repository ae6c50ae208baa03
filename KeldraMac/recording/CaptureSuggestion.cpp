/*
 * Finds the calendar events around a given moment and turns an event into a suggested capture
 * selection. currentEventCandidates does the filtering and date parsing, and currentCalendarEvent
 * and currentCalendarEvents rank its result by the same order, so the single event equals the
 * first of the list. The invitee helpers feed the suggestion, which tries the title before the
 * people. The clock is not read here: the caller passes now.
 */
#include "recording/CaptureSuggestion.h"

#include "core/ServerDate.h"

#include <algorithm>

namespace keldra {

namespace {

constexpr std::chrono::seconds defaultEventLength{3600};
constexpr std::chrono::seconds imminence{600};

std::optional<QString> trimmedText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool isSelf(const CalendarWindowInvitee& invitee)
{
    // An invitee without the flag counts as somebody else.
    return invitee.isSelf.value_or(false);
}

} // namespace

const QRegularExpression& standupTitlePattern()
{
    // Built on the first call and shared after. The hyphen is optional, so "Standup" and
    // "stand-up" match, but "stand up" with a space does not.
    static const QRegularExpression pattern(QStringLiteral("stand-?up|daily scrum|daily sync"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

std::optional<CapturePerson> capturePerson(const CalendarWindowInvitee& invitee)
{
    const std::optional<QString> email = trimmedText(invitee.email);
    if (std::optional<QString> name = trimmedText(invitee.name))
        return CapturePerson{std::move(*name), email};
    if (!email)
        return std::nullopt;
    const QStringList pieces = email->split(QLatin1Char('@'), Qt::SkipEmptyParts);
    // An address made only of "@" signs leaves no piece, so first() must not be reached.
    if (pieces.isEmpty())
        return std::nullopt;
    return CapturePerson{pieces.first(), email};
}

std::optional<CapturePerson> oneOnOneCounterpart(const std::vector<CalendarWindowInvitee>& invitees)
{
    // A third invitee rules out a one-on-one, and so does a list without the user. Two invitees
    // who are both marked as the user, or both unmarked, fall through to none.
    if (invitees.size() != 2)
        return std::nullopt;
    const CalendarWindowInvitee& first = invitees[0];
    const CalendarWindowInvitee& second = invitees[1];
    if (isSelf(first) && !isSelf(second))
        return capturePerson(second);
    if (!isSelf(first) && isSelf(second))
        return capturePerson(first);
    return std::nullopt;
}

std::vector<CapturePerson> capturePeople(const std::optional<CalendarWindowEvent>& event)
{
    std::vector<CapturePerson> people;
    if (!event || !event->invitees)
        return people;
    for (const CalendarWindowInvitee& invitee : *event->invitees) {
        if (isSelf(invitee))
            continue;
        if (std::optional<CapturePerson> person = capturePerson(invitee))
            people.push_back(std::move(*person));
    }
    return people;
}

std::vector<std::pair<CalendarWindowEvent, Timestamp>> currentEventCandidates(
    const std::vector<CalendarWindowEvent>& events, Timestamp now)
{
    std::vector<std::pair<CalendarWindowEvent, Timestamp>> candidates;
    for (const CalendarWindowEvent& event : events) {
        if (event.isAllDay)
            continue;
        const std::optional<Timestamp> start = parseServerDate(event.start);
        if (!start)
            continue;
        // A missing end and one that does not parse are treated alike.
        std::optional<Timestamp> end = event.end ? parseServerDate(*event.end) : std::nullopt;
        if (!end)
            end = *start + defaultEventLength;
        // With now at 10:00, a start at 10:10 counts and one at 10:11 does not. An event that ends
        // at exactly 10:00 is over. One without an end that began at 9:30 runs until 10:30 and
        // counts.
        if (*start <= now + imminence && *end > now)
            candidates.emplace_back(event, *start);
    }
    return candidates;
}

std::optional<CalendarWindowEvent> currentCalendarEvent(const std::vector<CalendarWindowEvent>& events, Timestamp now)
{
    std::optional<std::pair<CalendarWindowEvent, Timestamp>> best;
    for (auto& candidate : currentEventCandidates(events, now)) {
        // The strict comparison keeps the earlier entry when starts are equal, which agrees with
        // the stable sort in currentCalendarEvents.
        if (!best || candidate.second > best->second)
            best = std::move(candidate);
    }
    if (!best)
        return std::nullopt;
    return std::move(best->first);
}

std::vector<CalendarWindowEvent> currentCalendarEvents(const std::vector<CalendarWindowEvent>& events, Timestamp now)
{
    auto candidates = currentEventCandidates(events, now);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<CalendarWindowEvent> current;
    current.reserve(candidates.size());
    for (auto& candidate : candidates)
        current.push_back(std::move(candidate.first));
    return current;
}

CaptureSelection suggestedCaptureSelection(const std::optional<CalendarWindowEvent>& event)
{
    CaptureSelection selection;
    if (!event)
        return selection;
    // The title wins over the invitees: a "Daily sync" of two people becomes a stand-up with no
    // counterpart filled in.
    if (standupTitlePattern().match(event->title).hasMatch()) {
        selection.captureType = QStringLiteral("standup");
        return selection;
    }
    const std::vector<CalendarWindowInvitee> none;
    // An absent invitee list is read as empty and fails the two-person test. The type changes only
    // together with a usable counterpart, otherwise the default type stays.
    if (std::optional<CapturePerson> counterpart = oneOnOneCounterpart(event->invitees.value_or(none))) {
        selection.captureType = QStringLiteral("1-1-notes");
        selection.captureInputs.emplace(QStringLiteral("counterpart"), CaptureInputValue::person(std::move(*counterpart)));
    }
    return selection;
}

} // namespace keldra
