// Participants and the capture type. Placeholder bodies until built: each does the least its
// callers rely on.

#include "memories/MemoryDetailViewModel.h"

namespace keldra {

QStringList MemoryDetailViewModel::participants() const
{
    return attendees_;
}

std::optional<QString> MemoryDetailViewModel::participantsSaveError() const
{
    return attendeesSaveError_;
}

std::vector<CalendarWindowInvitee> MemoryDetailViewModel::participantSuggestions() const
{
    return {};
}

QCoro::Task<void> MemoryDetailViewModel::saveParticipants(QStringList names)
{
    auto saving = saveAttendees(std::move(names));
    co_await std::move(saving);
}

std::vector<MemoryCalendarInvitee> MemoryDetailViewModel::calendarInvitees() const
{
    return {};
}

QCoro::Task<void> MemoryDetailViewModel::saveAttendees(QStringList)
{
    co_return;
}

void MemoryDetailViewModel::setCaptureSelection(const std::function<void(CaptureSelection&)>&) {}

} // namespace keldra
