// The side paths beside execution: copying the event into the user's calendar, guidance the user
// carries out, and writing the email from the user's note.

#include "actions/ActionSurfaceViewModel.h"

#include "actions/ActionSurfaceSteps.h"
#include "core/Detached.h"

#include <QTimeZone>

namespace keldra {

namespace {

const QString calendarAppAddress = QStringLiteral("ical://");

// The text without surrounding white space, or nothing when no more than white space was there: "
// hi " gives "hi", "   " gives nothing.
std::optional<QString> nonBlank(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

// Builds the event from the current field values, read in the action's time zone. An absent or
// unknown zone id leaves the system zone in place.
std::optional<DeviceCalendarEvent> ActionSurfaceViewModel::calendarEvent() const
{
    QTimeZone zone = QTimeZone::systemTimeZone();
    if (const std::optional<QString> id = timeZone()) {
        const QTimeZone named(id->toUtf8());
        if (named.isValid())
            zone = named;
    }
    return DeviceCalendarEvent::fromFields(fieldValues(), zone);
}

// False when the fields make no event, and also when the start is exactly now.
bool ActionSurfaceViewModel::isPastEvent() const
{
    const std::optional<DeviceCalendarEvent> event = calendarEvent();
    return event && event->start < now_();
}

// Copies the event into the user's calendar, one write at a time: a call during saving returns at
// once. The result becomes the calendar state unless the epoch moved on meanwhile.
QCoro::Task<void> ActionSurfaceViewModel::addToDeviceCalendar()
{
    if (!calendarWriter_ || deviceCalendar_.kind == DeviceCalendarState::Kind::saving)
        co_return;
    std::optional<DeviceCalendarEvent> event = calendarEvent();
    if (!event) {
        setDeviceCalendar(DeviceCalendarState::failed(QStringLiteral("Add a title and a start time first.")));
        co_return;
    }
    const Bound bound(this);
    const int epoch = epoch_;
    // Tells this write from a later one. If load() resets the state during write 1 and the user
    // starts write 2, write 1 comes back to find 2 here and leaves the saving state of write 2
    // alone.
    const int write = ++calendarWrite_;
    setDeviceCalendar(DeviceCalendarState::saving());
    // Holds the writer for as long as the write runs, whatever happens to the model.
    const std::shared_ptr<DeviceCalendarWriting> writer = calendarWriter_;
    auto adding = writer->add(std::move(*event));
    const DeviceCalendarWriteResult result = co_await bound(std::move(adding));
    if (epoch_ != epoch) {
        // The outcome no longer applies, but the control must not stay busy for ever.
        if (calendarWrite_ == write && deviceCalendar_.kind == DeviceCalendarState::Kind::saving)
            setDeviceCalendar(DeviceCalendarState::idle());
        co_return;
    }
    switch (result.kind) {
    case DeviceCalendarWriteResult::Kind::saved:
        setDeviceCalendar(DeviceCalendarState::saved(QUrl(calendarAppAddress)));
        break;
    case DeviceCalendarWriteResult::Kind::denied:
        setDeviceCalendar(DeviceCalendarState::denied());
        break;
    case DeviceCalendarWriteResult::Kind::failed:
        setDeviceCalendar(DeviceCalendarState::failed(result.message));
        break;
    case DeviceCalendarWriteResult::Kind::handedOver:
        setDeviceCalendar(DeviceCalendarState::handedOver());
        break;
    }
}

// Fetches the steps the user can carry out alone, going through loading to ready or error. A reply
// from an older epoch is dropped, as load() has already reset the guidance.
QCoro::Task<void> ActionSurfaceViewModel::loadGuidance()
{
    const Bound bound(this);
    const int epoch = epoch_;
    setGuidance(GuidanceState{GuidanceState::Status::loading, {}, {}, {}, false, std::nullopt});
    auto asking = attemptAction(client_->guidance(taskId_, GuidanceBody{actionId_}));
    ActionAttempt<ActionGuidanceResult> reply = co_await bound(std::move(asking));
    if (epoch_ != epoch)
        co_return;
    if (reply.failure) {
        setGuidance(GuidanceState{GuidanceState::Status::error, {}, {}, {}, false, reply.failure->message});
        co_return;
    }
    setGuidance(GuidanceState{GuidanceState::Status::ready, reply.value->statement, reply.value->steps,
                              reply.value->tips, reply.value->saved, std::nullopt});
}

// Saves the guidance on show; it must be ready and have at least one step. A failure only adds the
// error and keeps the status ready, so the steps stay and the save can be repeated.
QCoro::Task<void> ActionSurfaceViewModel::saveGuidance()
{
    if (guidance_.status != GuidanceState::Status::ready || guidance_.steps.empty())
        co_return;
    const Bound bound(this);
    auto saving = attemptAction(client_->saveGuidance(taskId_, SaveGuidanceBody{actionId_, guidance_.steps, guidance_.tips}));
    ActionAttempt<ActionAckResponse> reply = co_await bound(std::move(saving));
    GuidanceState guidance = guidance_;
    if (reply.failure) {
        guidance.error = reply.failure->message;
    } else {
        guidance.saved = true;
        guidance.error = std::nullopt;
    }
    setGuidance(std::move(guidance));
}

// Looks at the draft first and at the view's inputs only when the draft has no entry for the body.
// A body the user has cleared is therefore no text, even if the saved view still has some. A value
// that is not a string, or is blank, does not count either.
bool ActionSurfaceViewModel::hasBodyText() const
{
    const QString key = QStringLiteral("body");
    const ActionJSON* body = nullptr;
    if (const auto edited = draft_.find(key); edited != draft_.end())
        body = &edited->second;
    else if (view_ && view_->operationalization) {
        if (const auto input = view_->operationalization->inputs.find(key); input != view_->operationalization->inputs.end())
            body = &input->second;
    }
    return body && body->stringValue() && nonBlank(*body->stringValue());
}

std::optional<QString> ActionSurfaceViewModel::emailNote() const
{
    return nonBlank(emailIntent_);
}

// Leads from the user's note to an email. With a waiter it first asks the backend for a draft, and
// an asset id in the reply means that draft is opened; otherwise, or without a waiter, writeBody()
// puts the text into the preview. The intent counts as done only when no error message is left.
QCoro::Task<void> ActionSurfaceViewModel::writeEmailDraft()
{
    const Bound bound(this);
    if (!draftWaiter_) {
        auto writing = writeBody();
        co_await bound(std::move(writing));
        // writeBody() returns nothing, so the error message is how its failure shows here.
        if (!errorMessage_)
            setEmailIntentDone(true);
        co_return;
    }
    setIsWritingBody(true);
    setErrorMessage(std::nullopt);
    // The last value is the regenerate flag, which writeBody() sets only when there is a body to
    // replace.
    auto asking = attemptAction(client_->emailDraft(taskId_, EmailDraftBody{actionId_, emailNote(), true}));
    ActionAttempt<ActionEmailDraftState> reply = co_await bound(std::move(asking));
    if (reply.failure) {
        showFailure(*reply.failure);
        setIsWritingBody(false);
        co_return;
    }
    if (!reply.value->assetId.isEmpty()) {
        setEmailIntentDone(true);
        setOpenedDraftAssetId(reply.value->assetId);
        setIsWritingBody(false);
        co_return;
    }
    // Cleared first because writeBody() manages the flag itself, and returns without touching it
    // when the surface is not a preview.
    setIsWritingBody(false);
    auto writing = writeBody();
    co_await bound(std::move(writing));
    if (!errorMessage_)
        setEmailIntentDone(true);
}

// Gets the body text and stores it as an edit, then saves. With a waiter the text comes in the
// reply or, failing that, from the asset row once it is written; without one a plain request
// returns it. Exactly the preview surface has a body to fill.
QCoro::Task<void> ActionSurfaceViewModel::writeBody()
{
    if (!view_ || view_->surface != ActionSurfaceKind::preview)
        co_return;
    const Bound bound(this);
    const int epoch = epoch_;
    setIsWritingBody(true);
    setErrorMessage(std::nullopt);
    std::optional<QString> text;
    std::optional<ActionAPIFailure> failure;
    if (draftWaiter_) {
        // Left out of the request when there is no body yet, since nothing would be replaced.
        const std::optional<bool> regenerate = hasBodyText() ? std::optional<bool>(true) : std::nullopt;
        auto asking = attemptAction(client_->emailDraft(taskId_, EmailDraftBody{actionId_, emailNote(), regenerate}));
        ActionAttempt<ActionEmailDraftState> reply = co_await bound(std::move(asking));
        if (reply.failure) {
            failure = reply.failure;
        } else if (reply.value->body) {
            text = reply.value->body;
        } else {
            // A copy, so that the wait does not depend on the model's own member.
            const DraftWaiter waiter = draftWaiter_;
            auto waiting = attemptAction(waiter(reply.value->assetId));
            ActionAttempt<QString> written = co_await bound(std::move(waiting));
            text = written.value;
            failure = written.failure;
        }
    } else {
        auto asking = attemptAction(client_->emailBody(taskId_, GuidanceBody{actionId_}));
        ActionAttempt<APIClient::Reply> reply = co_await bound(std::move(asking));
        if (reply.value)
            text = reply.value->body;
        failure = reply.failure;
    }
    // A failure from an older epoch is not shown, but the busy flag is cleared either way.
    if (failure) {
        if (epoch_ == epoch)
            showFailure(*failure);
        setIsWritingBody(false);
        co_return;
    }
    if (epoch_ == epoch) {
        // Going through update() treats the text like typing: it clears the field's error and
        // voids a current confirmation if the body is material. The debounce it starts is
        // cancelled by saveNow(), which sends the text at once.
        update(QStringLiteral("body"), ActionJSON::string(*text));
        auto saving = saveNow();
        co_await bound(std::move(saving));
    }
    setIsWritingBody(false);
}

} // namespace keldra
