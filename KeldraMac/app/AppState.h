#pragma once

#include "app/MacNavEntry.h"
#include "app/MacSection.h"
#include "app/MacTab.h"
#include "app/Screen.h"
#include "settings/MacSettingsSection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace keldra {

class ArchivedThreadsModel;
class AssetsService;
class CalendarSettingsModel;
class Clock;
class Defaults;
class GmailDraftSyncSetting;
class GmailOnboardingViewModel;
class HomeViewModel;
class InboxDepthSetting;
class MacTabSession;
class MemoriesViewModel;
class TasksService;
class ThreadsViewModel;
class WorkListViewModel;

// Where the user is in the main window: tabs and their sessions, the section, the settings page, the
// history, the recording tab, the screen stack, hand-offs between screens and the list and setting
// models several screens share. One for the whole run, main thread only. Assigning a value equal to
// the current one (by the value types' own equality) stores it and notifies nobody.
class AppState : public QObject {
    Q_OBJECT

public:
    // An operation queued for a memory that its screen runs when it opens.
    enum class MacMemoryAction { regenerateSummary, retranscribe };

    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    // The settings overlay is open exactly while a section is set.
    std::optional<MacSettingsSection> settingsSection() const { return settingsSection_; }
    // Setting a section also remembers it as the last one; none closes the overlay.
    void setSettingsSection(std::optional<MacSettingsSection> section);
    std::optional<MacSettingsSection> lastSettingsSection() const { return lastSettingsSection_; }
    void setLastSettingsSection(std::optional<MacSettingsSection> section);

    bool accountSettingsAvailable() const { return accountSettingsAvailable_; }
    // Turning account settings off closes an account page (a device page stays open) and forgets
    // today's digest.
    void setAccountSettingsAvailable(bool available);

    // Opens the overlay on the requested page when it is visible, else on the last or first page.
    void openSettings(std::optional<MacSettingsSection> requested = std::nullopt);

    // The screen stack of the main window, newest last.
    const QList<Screen>& navigationPath() const { return navigationPath_; }
    void setNavigationPath(QList<Screen> path);
    // Pushes the screen and notes the object it shows among the recently opened objects.
    void recordRecentlyOpened(const Screen& screen);
    // Where the recently opened objects are kept and what time they are noted with; the program's
    // defaults and the system clock unless set.
    void setRecentlyOpenedStore(Defaults* defaults, const Clock* clock);

    // Shared models, kept for the whole run.
    GmailDraftSyncSetting& gmailDraftSync() const { return *gmailDraftSync_; }
    InboxDepthSetting& inboxDepth() const { return *inboxDepth_; }
    CalendarSettingsModel& calendarSettings() const { return *calendarSettings_; }
    GmailOnboardingViewModel& gmailOnboarding() const { return *gmailOnboarding_; }
    HomeViewModel& homeListViewModel() const { return *homeListViewModel_; }
    MemoriesViewModel& memoriesListViewModel() const { return *memoriesListViewModel_; }
    ThreadsViewModel& threadsListViewModel() const { return *threadsListViewModel_; }
    ArchivedThreadsModel& archivedThreadsModel() const { return *archivedThreadsModel_; }

    // The work list model; a fresh one replaces it at each sign-out.
    const std::shared_ptr<WorkListViewModel>& workListViewModel() const { return workListViewModel_; }
    void setWorkListViewModel(std::shared_ptr<WorkListViewModel> model);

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

    MacSection selectedSection() const { return selectedSection_; }
    void setSelectedSection(MacSection section);
    // Sections whose pane the main window has built and keeps alive.
    const std::set<MacSection>& loadedMacSections() const { return loadedMacSections_; }
    void setLoadedMacSections(std::set<MacSection> sections);
    bool sidebarCollapsed() const { return sidebarCollapsed_; }
    void setSidebarCollapsed(bool collapsed);

    const std::map<QString, MacMemoryAction>& pendingMemoryActions() const { return pendingMemoryActions_; }
    void setPendingMemoryActions(std::map<QString, MacMemoryAction> actions);
    // A thread whose briefing the thread screen plays when it opens.
    const std::optional<QString>& pendingBriefingThreadId() const { return pendingBriefingThreadId_; }
    void setPendingBriefingThreadId(std::optional<QString> threadId);
    // Plan steps waiting for a plan container to open.
    const std::map<QString, QString>& pendingPlanSteps() const { return pendingPlanSteps_; }
    void setPendingPlanSteps(std::map<QString, QString> steps);

    bool isRecording() const { return isRecording_; }
    void setIsRecording(bool recording);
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

    // The open tabs in tab-bar order; never empty.
    const QList<MacTab>& tabs() const { return tabs_; }
    void setTabs(QList<MacTab> tabs);
    const std::optional<QString>& activeTabId() const { return activeTabId_; }
    void setActiveTabId(std::optional<QString> tabId);
    // For a tab showing an email, the address its "Open this email in Gmail" button opens.
    const std::map<QString, QUrl>& emailTabLinks() const { return emailTabLinks_; }
    void setEmailTabLinks(std::map<QString, QUrl> links);
    // One session per tab, under the tab's id.
    const std::map<QString, std::shared_ptr<MacTabSession>>& tabSessions() const { return tabSessions_; }
    void setTabSessions(std::map<QString, std::shared_ptr<MacTabSession>> sessions);

    const std::optional<QString>& todayDigestDate() const { return todayDigestDate_; }
    void setTodayDigestDate(std::optional<QString> date);
    bool todayDigestChecked() const { return todayDigestChecked_; }
    void setTodayDigestChecked(bool checked);

    // The back/forward history and the position in it (-1 for none).
    const QList<MacNavEntry>& navHistory() const { return navHistory_; }
    void setNavHistory(QList<MacNavEntry> history);
    int navHistoryIndex() const { return navHistoryIndex_; }
    void setNavHistoryIndex(int index);
    bool isNavigatingHistory() const { return isNavigatingHistory_; }
    void setIsNavigatingHistory(bool navigating);

    // Brings the tabs, history and section back to a fresh start before an account's services start.
    void resetForAccount();
    // Empties the per-account models at sign-out; tabs, history and section stay until the next
    // sign-in resets them.
    void resetForSignOut();

signals:
    void settingsSectionChanged();
    void lastSettingsSectionChanged();
    void accountSettingsAvailableChanged();
    void navigationPathChanged();
    void workListViewModelChanged();
    void assetsServiceChanged();
    void tasksServiceChanged();
    void pendingTextNoteIdsChanged();
    void threadUpdateNotesChanged();
    void homeLoadedAccountChanged();
    void selectedSectionChanged();
    void loadedMacSectionsChanged();
    void sidebarCollapsedChanged();
    void pendingMemoryActionsChanged();
    void pendingBriefingThreadIdChanged();
    void pendingPlanStepsChanged();
    void isRecordingChanged();
    void recordingSessionIdChanged();
    void recordingTabIdChanged();
    void recordingTemplateIdChanged();
    void preferredRecordingDeviceUIDChanged();
    void activeTranscriptIdChanged();
    void tabsChanged();
    void activeTabIdChanged();
    void emailTabLinksChanged();
    void tabSessionsChanged();
    void todayDigestDateChanged();
    void todayDigestCheckedChanged();
    void navHistoryChanged();
    void navHistoryIndexChanged();
    void isNavigatingHistoryChanged();

private:
    // Stores the value; notifies through the signal only when it differs from the current one.
    template <typename T>
    void assign(T& field, T value, void (AppState::*changed)())
    {
        const bool differs = !(field == value);
        field = std::move(value);
        if (differs)
            emit(this->*changed)();
    }

    // The session of the default tab: home, no item, active.
    static std::shared_ptr<MacTabSession> makeDefaultSession();

    QList<Screen> navigationPath_;
    GmailDraftSyncSetting* gmailDraftSync_ = nullptr;
    InboxDepthSetting* inboxDepth_ = nullptr;
    CalendarSettingsModel* calendarSettings_ = nullptr;
    GmailOnboardingViewModel* gmailOnboarding_ = nullptr;
    AssetsService* assetsService_ = nullptr;
    TasksService* tasksService_ = nullptr;
    std::set<QString> pendingTextNoteIds_;
    std::map<QString, QString> threadUpdateNotes_;
    std::shared_ptr<WorkListViewModel> workListViewModel_;
    HomeViewModel* homeListViewModel_ = nullptr;
    std::optional<QString> homeLoadedAccount_;
    MemoriesViewModel* memoriesListViewModel_ = nullptr;
    ThreadsViewModel* threadsListViewModel_ = nullptr;
    ArchivedThreadsModel* archivedThreadsModel_ = nullptr;
    MacSection selectedSection_ = MacSection::home;
    std::set<MacSection> loadedMacSections_{MacSection::home};
    std::map<QString, MacMemoryAction> pendingMemoryActions_;
    bool sidebarCollapsed_ = false;
    std::optional<MacSettingsSection> settingsSection_;
    std::optional<MacSettingsSection> lastSettingsSection_;
    bool accountSettingsAvailable_ = true;
    bool isRecording_ = false;
    QUuid recordingSessionId_;
    std::optional<QString> recordingTabId_;
    std::optional<QString> recordingTemplateId_;
    std::optional<QString> preferredRecordingDeviceUID_;
    std::optional<QString> activeTranscriptId_;
    QList<MacTab> tabs_;
    std::optional<QString> activeTabId_;
    std::map<QString, QUrl> emailTabLinks_;
    std::map<QString, std::shared_ptr<MacTabSession>> tabSessions_;
    std::optional<QString> todayDigestDate_;
    bool todayDigestChecked_ = false;
    QList<MacNavEntry> navHistory_;
    int navHistoryIndex_ = -1;
    bool isNavigatingHistory_ = false;
    std::optional<QString> pendingBriefingThreadId_;
    std::map<QString, QString> pendingPlanSteps_;
    Defaults* recentlyOpenedDefaults_ = nullptr;
    const Clock* recentlyOpenedClock_ = nullptr;
};

} // namespace keldra
