#pragma once

#include "app/MacMemoryActionKind.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace keldra {

class AssetsService;
class CalendarSettingsModel;
class InboxDepthSetting;
class TasksService;

// The account's side of the main window's state: the services, the setting models several screens
// share, hand-offs to screens that open later, the recording and today's digest. One for the whole
// run, main thread only; a value equal to the current one is stored without notifying.
class AccountState : public QObject {
    Q_OBJECT

public:
    using MacMemoryAction = MacMemoryActionKind;

    explicit AccountState(QObject* parent = nullptr);

    // Shared models, kept for the whole run.
    InboxDepthSetting& inboxDepth() const { return *inboxDepth_; }
    CalendarSettingsModel& calendarSettings() const { return *calendarSettings_; }

    // The composition root's services, set by the application model once it has started.
    AssetsService* assetsService() const { return assetsService_; }
    void setAssetsService(AssetsService* service);
    TasksService* tasksService() const { return tasksService_; }
    void setTasksService(TasksService* service);

    // Text notes created here and opened before the server has them.
    const std::set<QString>& pendingTextNoteIds() const { return pendingTextNoteIds_; }
    void setPendingTextNoteIds(std::set<QString> ids);
    // Note id to thread id, for a text note written as an update of a thread.
    const std::map<QString, QString>& threadUpdateNotes() const { return threadUpdateNotes_; }
    void setThreadUpdateNotes(std::map<QString, QString> notes);
    // A new lower-case UUID for a text note about to be created, already marked pending.
    QString makeTrackingId();
    // Links a new text note to the thread it updates, and marks it pending when asked.
    void registerThreadUpdateNote(const QString& noteId, const QString& threadId, bool markPending);

    // The account the home list was last loaded for.
    const std::optional<QString>& homeLoadedAccount() const { return homeLoadedAccount_; }
    void setHomeLoadedAccount(std::optional<QString> account);

    const std::map<QString, MacMemoryAction>& pendingMemoryActions() const { return pendingMemoryActions_; }
    void setPendingMemoryActions(std::map<QString, MacMemoryAction> actions);
    // A thread whose briefing the thread screen plays when it opens.
    const std::optional<QString>& pendingBriefingThreadId() const { return pendingBriefingThreadId_; }
    void setPendingBriefingThreadId(std::optional<QString> threadId);
    // Plan steps waiting for a plan container to open.
    const std::map<QString, QString>& pendingPlanSteps() const { return pendingPlanSteps_; }
    void setPendingPlanSteps(std::map<QString, QString> steps);

    bool isRecording() const { return isRecording_; }
    // Runs the recording hook between storing the value and notifying.
    void setIsRecording(bool recording);
    // What the tabs do when a recording starts (true) or stops (false), before anyone is told.
    void setRecordingHook(std::function<void(bool)> hook) { recordingHook_ = std::move(hook); }
    const QUuid& recordingSessionId() const { return recordingSessionId_; }
    void setRecordingSessionId(QUuid id);
    const std::optional<QString>& recordingTabId() const { return recordingTabId_; }
    void setRecordingTabId(std::optional<QString> tabId);
    const std::optional<QString>& recordingTemplateId() const { return recordingTemplateId_; }
    void setRecordingTemplateId(std::optional<QString> templateId);
    // The microphone chosen for the next recording.
    const std::optional<QString>& preferredRecordingDeviceUID() const { return preferredRecordingDeviceUID_; }
    void setPreferredRecordingDeviceUID(std::optional<QString> uid);
    // The memory being recorded.
    const std::optional<QString>& activeTranscriptId() const { return activeTranscriptId_; }
    void setActiveTranscriptId(std::optional<QString> transcriptId);


    const std::optional<QString>& todayDigestDate() const { return todayDigestDate_; }
    void setTodayDigestDate(std::optional<QString> date);
    bool todayDigestChecked() const { return todayDigestChecked_; }
    void setTodayDigestChecked(bool checked);


    // Hand-offs to screens that open later; each is taken once.
    std::optional<MacMemoryAction> takePendingMemoryAction(const QString& memoryId);
    std::optional<QString> takePendingPlanSteps(const QString& taskId);

signals:
    void assetsServiceChanged();
    void tasksServiceChanged();
    void pendingTextNoteIdsChanged();
    void threadUpdateNotesChanged();
    void homeLoadedAccountChanged();
    void pendingMemoryActionsChanged();
    void pendingBriefingThreadIdChanged();
    void pendingPlanStepsChanged();
    void isRecordingChanged();
    void recordingSessionIdChanged();
    void recordingTabIdChanged();
    void recordingTemplateIdChanged();
    void preferredRecordingDeviceUIDChanged();
    void activeTranscriptIdChanged();
    void todayDigestDateChanged();
    void todayDigestCheckedChanged();

private:
    // Stores the value; notifies through the signal only when it differs from the current one.
    template <typename T>
    void assign(T& field, T value, void (AccountState::*changed)())
    {
        const bool differs = !(field == value);
        field = std::move(value);
        if (differs)
            emit(this->*changed)();
    }

    InboxDepthSetting* inboxDepth_ = nullptr;
    CalendarSettingsModel* calendarSettings_ = nullptr;
    AssetsService* assetsService_ = nullptr;
    TasksService* tasksService_ = nullptr;
    std::set<QString> pendingTextNoteIds_;
    std::map<QString, QString> threadUpdateNotes_;
    std::optional<QString> homeLoadedAccount_;
    std::map<QString, MacMemoryAction> pendingMemoryActions_;
    bool isRecording_ = false;
    QUuid recordingSessionId_;
    std::optional<QString> recordingTabId_;
    std::optional<QString> recordingTemplateId_;
    std::optional<QString> preferredRecordingDeviceUID_;
    std::optional<QString> activeTranscriptId_;
    std::optional<QString> todayDigestDate_;
    bool todayDigestChecked_ = false;
    std::optional<QString> pendingBriefingThreadId_;
    std::map<QString, QString> pendingPlanSteps_;
    std::function<void(bool)> recordingHook_;
};

} // namespace keldra
