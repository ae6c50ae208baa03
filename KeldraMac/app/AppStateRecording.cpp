// The recording fields of AppState.

#include "app/AppState.h"

namespace keldra {

void AppState::setIsRecording(bool recording)
{
    assign(isRecording_, recording, &AppState::isRecordingChanged);
}

void AppState::setRecordingSessionId(QUuid id)
{
    assign(recordingSessionId_, id, &AppState::recordingSessionIdChanged);
}

void AppState::setRecordingTabId(std::optional<QString> tabId)
{
    assign(recordingTabId_, std::move(tabId), &AppState::recordingTabIdChanged);
}

void AppState::setRecordingTemplateId(std::optional<QString> templateId)
{
    assign(recordingTemplateId_, std::move(templateId), &AppState::recordingTemplateIdChanged);
}

void AppState::setPreferredRecordingDeviceUID(std::optional<QString> uid)
{
    assign(preferredRecordingDeviceUID_, std::move(uid), &AppState::preferredRecordingDeviceUIDChanged);
}

void AppState::setActiveTranscriptId(std::optional<QString> transcriptId)
{
    assign(activeTranscriptId_, std::move(transcriptId), &AppState::activeTranscriptIdChanged);
}

} // namespace keldra
