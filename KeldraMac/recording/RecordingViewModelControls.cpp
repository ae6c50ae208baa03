// The controls of a running recording: microphone, capture type, calendar link and elapsed time.

#include "recording/RecordingViewModel.h"

#include "audio/AudioRecorder.h"
#include "recording/CaptureSuggestion.h"

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// "mm:ss" of whole seconds; minutes run past 99.
QString minutesAndSeconds(double seconds)
{
    // NaN, infinity, zero and negative values all become 0. The cap at 1e12 keeps the cast to
    // qint64 in range, since converting a double that does not fit is undefined. 3725.9 becomes
    // 3725 and prints as "62:05".
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? static_cast<qint64>(std::min(seconds, 1e12)) : 0;
    return QString::asprintf("%02lld:%02lld", whole / 60, whole % 60);
}

} // namespace

QString RecordingViewModel::LiveTranscriptLine::timeText() const
{
    return minutesAndSeconds(startSeconds);
}

QString RecordingViewModel::elapsedText() const
{
    return minutesAndSeconds(duration_);
}

void RecordingViewModel::switchMicrophone(const AudioDevice& device)
{
    try {
        recorder_->selectDevice(device);
    } catch (const std::exception&) {
        // A failed switch is reported only during a recording; otherwise the method returns
        // without a message.
        if (!recorder_->isRecording())
            return;
        const std::optional<AudioDevice>& current = recorder_->selectedDevice();
        setError(QStringLiteral("Couldn't switch to ") + device.name + QStringLiteral(". Still recording with ")
                 + (current ? current->name : QStringLiteral("the previous microphone")) + QStringLiteral("."));
    }
}

void RecordingViewModel::setCaptureType(MemoryType type)
{
    updateSelection([type](CaptureSelection& selection) { selection.switchType(type); });
}

void RecordingViewModel::updateSelection(const std::function<void(CaptureSelection&)>& change)
{
    CaptureSelection changed = selection_;
    change(changed);
    if (changed == selection_)
        return;
    // A change to the inputs alone leaves the flag as it was, so a later calendar suggestion can
    // still replace the selection until the type itself is changed.
    if (changed.captureType != selection_.captureType)
        setSelectionChosenByUser(true);
    // The new value goes in first because persistSelection reads selection_ when it builds the row
    // update.
    setSelection(std::move(changed));
    persistSelection();
}

void RecordingViewModel::linkCalendarEvent(MemoryCalendarLinkTarget target)
{
    setCalendarLinkChosenByUser(true);
    // Copied before target is moved away, because the search below still needs the id.
    const QString eventId = target.eventId;
    setCalendarLinkTarget(std::move(target));
    setCalendarLinkIsAutomatic(false);
    const auto found = std::find_if(calendarWindowEvents_.begin(), calendarWindowEvents_.end(),
                                    [&](const CalendarWindowEvent& event) { return event.id == eventId; });
    // A target that is not among the fetched events keeps its link but clears the event, and then
    // nothing is suggested.
    setCalendarEvent(found == calendarWindowEvents_.end() ? std::nullopt : std::optional(*found));
    if (!calendarEvent_)
        return;
    const CaptureSelection suggested = suggestedCaptureSelection(calendarEvent_);
    // At most one of these two calls changes anything: the suggestion applies while the user has
    // not chosen a type, the person fill only once they have.
    applySuggestedSelection(suggested.captureType, suggested.captureInputs);
    fillPersonInputs(calendarEvent_);
}

void RecordingViewModel::removeCalendarEvent()
{
    setCalendarLinkChosenByUser(true);
    // Only a link made by the automatic match is remembered as rejected. This must run before the
    // lines below clear the target and the flag it reads.
    if (calendarLinkIsAutomatic_ && calendarLinkTarget_)
        setRejectedCalendarEventId(calendarLinkTarget_->eventId);
    setCalendarLinkTarget(std::nullopt);
    setCalendarLinkIsAutomatic(false);
    setCalendarEvent(std::nullopt);
}

} // namespace keldra
