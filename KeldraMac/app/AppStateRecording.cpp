// The recording tab: the tab that is active when a recording
// starts keeps it until the recording has been handed over, then shows the new memory.

#include "app/AppState.h"

#include "app/AccountState.h"
#include "app/MacTabSession.h"
#include "app/MemoryTypeContextPack.h"
#include "app/Navigation.h"

namespace keldra {

void AppState::recordingChanging(bool recording)
{
    if (recording)
        recordingStarted();
    else
        recordingStopped();
}

void AppState::recordingStarted()
{
    // startRecording() has already chosen the tab; the active one is taken only for a recording
    // that began without it. With no active tab either, the recording has no tab.
    if (!account_->recordingTabId())
        account_->setRecordingTabId(activeTabId_);
    if (!account_->recordingTabId())
        return;
    if (const auto session = tabSession(*account_->recordingTabId()))
        session->deactivate();
}

void AppState::recordingStopped()
{
    if (!account_->recordingTabId())
        return;
    // The session resumes only if its tab is in front; otherwise selectTab() activates it later.
    // The id is cleared last because the lines above read it.
    if (account_->recordingTabId() == activeTabId_) {
        if (const auto session = tabSession(*account_->recordingTabId()))
            session->activate();
    }
    account_->setRecordingTabId(std::nullopt);
}

void AppState::startRecording(std::optional<MemoryType> type)
{
    if (account_->isRecording())
        return;
    // A recording without a type clears the template left by the one before.
    account_->setRecordingTemplateId(type ? std::optional<QString>(memory_type::contextPackId(*type)) : std::nullopt);
    account_->setRecordingSessionId(QUuid::createUuid());
    account_->setRecordingTabId(activeTabId_);
    // Set last, so that whatever reacts to the start finds template, session id and tab in place.
    account_->setIsRecording(true);
}

void AppState::finishRecording(const QString& memoryId)
{
    // Read first, because recordingStopped() clears the stored id.
    const std::optional<QString> tabId = account_->recordingTabId();
    // Must precede selectTab() below, which does not activate the session of a tab that is still
    // protected.
    account_->setIsRecording(false);
    account_->setActiveTranscriptId(std::nullopt);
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

// Ends the recording without a memory to show: no tab is opened, changed or selected.
void AppState::endRecording()
{
    account_->setIsRecording(false);
    account_->setActiveTranscriptId(std::nullopt);
}

} // namespace keldra
