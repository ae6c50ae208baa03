// Participants and the capture type: both are shown at once as a pending value, sent, and kept
// pending until a row with the same value arrives; a refusal puts the row's value back.

#include "memories/MemoryDetailViewModel.h"

#include "api/catalog/MemoryEndpoints.h"
#include "core/Detached.h"

#include <stdexcept>

namespace keldra {

namespace {

const QString participantsSaveFailedText = QStringLiteral("Couldn't save the participants. Try again.");
const QString captureSaveFailedText = QStringLiteral("Couldn't save the type. Try again.");
const QString captureSaveTag = QStringLiteral("MemoryDetailViewModel");

// The client is held by the request, so a model let go of meanwhile does not take it along.
QCoro::Task<void> putMemoryAttendees(std::shared_ptr<APIClient> client, QString id, QStringList attendees)
{
    if (!client)
        throw std::runtime_error("No backend client");
    const MemoryEndpoints endpoints(*client);
    auto putting = endpoints.setMemoryAttendees(std::move(id), std::vector<QString>(attendees.begin(), attendees.end()));
    co_await std::move(putting);
}

QCoro::Task<void> putMemoryCapture(std::shared_ptr<APIClient> client, QString id, CaptureSelection selection)
{
    if (!client)
        throw std::runtime_error("No backend client");
    const MemoryEndpoints endpoints(*client);
    auto putting = endpoints.setMemoryCapture(std::move(id), selection.captureType, selection.captureInputs);
    co_await std::move(putting);
}

} // namespace

std::vector<MemoryCalendarInvitee> MemoryDetailViewModel::calendarInvitees() const
{
    if (!detail_ || !detail_->calendarEvent || !detail_->calendarEvent->invitees)
        return {};
    return *detail_->calendarEvent->invitees;
}

void MemoryDetailViewModel::observeAttendees(QObject* receiver, std::function<void()> changed)
{
    // The invitees come with the detail.
    for (auto signal : {&MemoryDetailViewModel::attendeesChanged, &MemoryDetailViewModel::attendeesSaveErrorChanged,
                        &MemoryDetailViewModel::detailChanged})
        connect(this, signal, receiver, changed);
}

QCoro::Task<void> MemoryDetailViewModel::saveAttendees(QStringList attendees)
{
    setPendingAttendees(attendees);
    setAttendees(attendees);
    setAttendeesSaveError(std::nullopt);
    // Two lists on the wire at once may land in either order, and the one that lands last wins on
    // the server: a person added by the later save would be lost. So the next list waits, and of
    // those waiting only the newest matters, since each save carries the whole list.
    if (isSendingAttendees_) {
        waitingAttendees_ = std::move(attendees);
        co_return;
    }
    isSendingAttendees_ = true;
    QStringList sent = std::move(attendees);
    while (true) {
        std::exception_ptr failure;
        auto putting = putMemoryAttendees(apiClient_, memoryId_, sent);
        co_await Bound(this)(keepingFailure(std::move(putting), failure));
        // A newer list is shown already and goes next; this one's outcome no longer matters.
        if (waitingAttendees_) {
            sent = std::move(*waitingAttendees_);
            waitingAttendees_.reset();
            continue;
        }
        if (failure) {
            setPendingAttendees(std::nullopt);
            setAttendees(syncedAttendees_);
            setAttendeesSaveError(participantsSaveFailedText);
        } else {
            // A row applied during the request may have replaced what is shown.
            setPendingAttendees(sent);
            setAttendees(sent);
            if (sent == syncedAttendees_)
                setPendingAttendees(std::nullopt);
        }
        break;
    }
    isSendingAttendees_ = false;
}

void MemoryDetailViewModel::setCaptureSelection(const std::function<void(CaptureSelection&)>& change)
{
    CaptureSelection changed = selection_;
    change(changed);
    if (changed == selection_)
        return;
    const bool typeChanged = changed.captureType != selection_.captureType;
    setPendingSelection(changed);
    setSelection(changed);
    setCaptureSaveError(std::nullopt);
    if (captureSaveTask_)
        captureSaveTask_->request_stop();
    setCaptureSaveTask(std::make_shared<std::stop_source>());
    if (typeChanged)
        sendCaptureSelection();
    else
        captureTyping_.edited(captureInputsPause);
}

void MemoryDetailViewModel::sendCaptureSelection()
{
    captureTyping_.stop();
    const TaskHandle task = captureSaveTask_;
    if (!task)
        return;
    // A row with the selection may have come in during the pause and taken the pending value: what
    // is shown is then that same selection, and it is sent all the same.
    const CaptureSelection changed = pendingSelection_.value_or(selection_);
    detach(this, [this, changed, task](Bound bound) -> QCoro::Task<void> {
        std::exception_ptr failure;
        auto putting = putMemoryCapture(apiClient_, memoryId_, changed);
        co_await bound(keepingFailure(std::move(putting), failure));
        if (captureSaveTask_ == task)
            setCaptureSaveTask(nullptr);
        // A newer change has replaced this one: its failure says nothing about what is shown.
        if (!failure || task->stop_requested())
            co_return;
        setPendingSelection(std::nullopt);
        setSelection(syncedSelection_);
        setCaptureSaveError(captureSaveFailedText);
    }, captureSaveTag);
}

} // namespace keldra
