// The recording fields of AppState and the recording tab: the tab that is active when a recording
// starts keeps it until the recording has been handed over, then shows the new memory.

#include "app/AppState.h"

#include "app/Navigation.h"

#include "app/MemoryTypeContextPack.h"
#include "tabs/MacTabSession.h"

namespace keldra {

void AppState::setIsRecording(bool recording)
{
    if (recording == isRecording_)
        return;
    isRecording_ = recording;
    if (recording)
        recordingStarted();
    else
        recordingStopped();
    emit isRecordingChanged();
}

void AppState::recordingStarted()
{
    if (!recordingTabId_)
        setRecordingTabId(activeTabId_);
    if (!recordingTabId_)
        return;
    if (const auto session = tabSession(*recordingTabId_))
        session->deactivate();
}

void AppState::recordingStopped()
{
    if (!recordingTabId_)
        return;
    if (recordingTabId_ == activeTabId_) {
        if (const auto session = tabSession(*recordingTabId_))
            session->activate();
    }
    setRecordingTabId(std::nullopt);
}

void AppState::startRecording(std::optional<MemoryType> type)
{
    if (isRecording_)
        return;
    setRecordingTemplateId(type ? std::optional<QString>(memory_type::contextPackId(*type)) : std::nullopt);
    setRecordingSessionId(QUuid::createUuid());
    setRecordingTabId(activeTabId_);
    setIsRecording(true);
}

void AppState::finishRecording(const QString& memoryId)
{
    const std::optional<QString> tabId = recordingTabId_;
    setIsRecording(false);
    setActiveTranscriptId(std::nullopt);
    navigation_->setSelectedSection(MacSection::memories);
    const QString title = QStringLiteral("Memory");
    const int index = tabId ? tabIndex(*tabId) : -1;
    if (index < 0) {
        openTab(MacSection::memories, memoryId, title, MacViewHint::default_);
        return;
    }
    editTab(index, [&](MacTab& tab) {
        tab.section = MacSection::memories;
        tab.itemId = memoryId;
        tab.title = title;
        tab.viewHint = MacViewHint::default_;
        tab.initialMessage.reset();
    });
    if (const auto session = tabSession(*tabId))
        session->retarget(MacSection::memories, memoryId);
    selectTab(*tabId);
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
