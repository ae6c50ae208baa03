// Placeholders for the notes, participants and capture, jobs, improvement and potential-actions
// operations until their own sources replace them; each does the least its callers rely on.

#include "memories/MemoryDetailViewModel.h"

namespace keldra {

// ---- notes ---------------------------------------------------------------------------------------

void MemoryDetailViewModel::setNotesText(QString text)
{
    // Only the local text changes here. The base stays, so mergeServerNotes later finds the two
    // different and does not write over what was typed.
    EditedText edited = notes_;
    edited.local = std::move(text);
    setNotes(std::move(edited));
}

QCoro::Task<void> MemoryDetailViewModel::saveNotes()
{
    co_return;
}

QCoro::Task<std::optional<QString>> MemoryDetailViewModel::flushNotes()
{
    co_return std::nullopt;
}

void MemoryDetailViewModel::editNotes(QString text)
{
    // Unlike setNotesText, this goes through advanceBase and stamps the change with the clock's
    // time.
    EditedText edited = notes_;
    edited.advanceBase(std::move(text), clock_->now());
    setNotes(std::move(edited));
}

void MemoryDetailViewModel::mergeServerNotes(QString text)
{
    // A text equal to the base brings nothing new, so setNotes is not called and local edits stay
    // as they are.
    if (text == notes_.base)
        return;
    EditedText edited = notes_;
    // This must be decided before advanceBase moves the base, or the comparison would be against
    // the incoming text. With base "a" and local "a", an incoming "b" is also written to local.
    // With local "ab" there are unsent edits, and this method leaves local alone.
    const bool adopt = edited.local == edited.base;
    edited.advanceBase(text, clock_->now());
    // The text was passed to advanceBase as a copy because it is still needed here; this is its
    // last use, so it can be moved.
    if (adopt)
        edited.local = std::move(text);
    setNotes(std::move(edited));
}

QCoro::Task<bool> MemoryDetailViewModel::ensureNoteCreated()
{
    co_return true;
}

QCoro::Task<void> MemoryDetailViewModel::retryNoteCreation()
{
    co_return;
}

bool MemoryDetailViewModel::shouldNameNote(const QString&, const QString&)
{
    return false;
}

void MemoryDetailViewModel::scheduleCreationRetry() {}

// ---- participants and capture --------------------------------------------------------------------

QStringList MemoryDetailViewModel::participants() const
{
    // This is the list as shown: applyLightState fills it with the pending value if there is one,
    // otherwise with the row's names.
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
    // Completes only when saveAttendees does, so a caller awaiting this also waits for that save.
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

// ---- jobs ----------------------------------------------------------------------------------------

QCoro::Task<void> MemoryDetailViewModel::summarize()
{
    co_return;
}

QCoro::Task<void> MemoryDetailViewModel::retranscribe(bool)
{
    co_return;
}

void MemoryDetailViewModel::cancelSummarize()
{
    // Only the flag is lowered. While it is up, applyLightState leaves the summarize error alone;
    // once it is down, the next row's processing status can set or clear that error.
    setIsSummarizing(false);
}

void MemoryDetailViewModel::cancelRetranscribe()
{
    // Lowers the flag and sends nothing.
    setIsRetranscribing(false);
}

QCoro::Task<void> MemoryDetailViewModel::deleteMemory()
{
    co_return;
}

std::optional<SummaryStaleness> MemoryDetailViewModel::summaryStaleness() const
{
    return std::nullopt;
}

QString MemoryDetailViewModel::retranscribeNoticeText(const std::optional<QString>&)
{
    return {};
}

void MemoryDetailViewModel::followRow(StatusHandler) {}

// ---- improvement ---------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> MemoryDetailViewModel::improveNotes(QString)
{
    co_return std::nullopt;
}

QString MemoryDetailViewModel::improveOutcomeMessage(const std::optional<QString>&)
{
    return {};
}

// ---- potential actions ---------------------------------------------------------------------------

std::shared_ptr<PotentialActionsModel> MemoryDetailViewModel::makePotentialActions()
{
    return nullptr;
}

} // namespace keldra
