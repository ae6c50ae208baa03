#pragma once

#include "api/models/MemoryType.h"
#include "app/MacMemoryActionKind.h"
#include "app/MacNavEntry.h"
#include "core/MacSection.h"
#include "app/MacTab.h"
#include "app/MacTabTarget.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class AccountState;
class MacTabSession;
class Navigation;

// Where the user is in the main window: tabs and their sessions, the history, the recording tab,
// hand-offs between screens and the setting models several screens share, with its Navigation part
// (section, sidebar, settings overlay, screen stack); the features hang their own shared models on it
// and reset them on signedOut(). One for the whole run, main thread only. Assigning a value equal to
// the current one (by the value types' own equality) stores it and notifies nobody.
class AppState : public QObject {
    Q_OBJECT

public:
    using MacMemoryAction = MacMemoryActionKind;

    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    // The section, the sidebar, the settings overlay and the screen stack.
    Navigation& navigation() const { return *navigation_; }

    // The account's side: services, hand-offs to screens that open later, the recording and today's
    // digest.
    AccountState& account() const { return *account_; }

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

    // The back/forward history and the position in it (-1 for none).
    const QList<MacNavEntry>& navHistory() const { return navHistory_; }
    void setNavHistory(QList<MacNavEntry> history);
    int navHistoryIndex() const { return navHistoryIndex_; }
    void setNavHistoryIndex(int index);
    bool isNavigatingHistory() const { return isNavigatingHistory_; }
    void setIsNavigatingHistory(bool navigating);

    // Brings the tabs, history and section back to a fresh start before an account's services start.
    void resetForAccount();
    // Empties the per-account models at sign-out, then emits signedOut(); tabs, history and section
    // stay until the next sign-in resets them.
    void resetForSignOut();

    // Opening items. Whatever the main window shows goes through these; the tab of a running
    // recording is never given other content.

    // The tab named by activeTabId, if it exists.
    std::optional<MacTab> activeTab() const;
    // A recording runs and its tab is the active one.
    bool isShowingRecordingTab() const;
    // Makes the tab active, moves the active session to it and records the visit.
    void selectTab(QString tabId);
    // When the item is the memory being recorded, brings its recording tab forward and answers true.
    bool focusRecordingTab(MacSection section, const std::optional<QString>& itemId);
    // Shows the item in the active tab when that tab is of the same section, else brings forward the
    // tab that shows it or opens a new one. Without a title the section's default title is used.
    void open(MacSection section, std::optional<QString> itemId, std::optional<QString> title, MacViewHint viewHint);
    // Brings forward the tab that shows the item, else opens a new tab at the end; returns its id.
    QString openTab(MacSection section, std::optional<QString> itemId, QString title, MacViewHint viewHint);
    // Points the tab at another item, only while it still shows the expected one; answers whether it
    // did.
    bool retargetTab(QString tabId, MacSection showing, const std::optional<QString>& showingItemId,
                     MacSection to, std::optional<QString> itemId, QString title, MacViewHint viewHint);
    // The sidebar's section switch: stays on, selects or fills a tab of the section.
    void showSection(MacSection section);
    // What a sidebar item and its menu command both do: closes the settings overlay, then shows the
    // section, so that the list and the detail move with the sidebar's mark.
    void switchToSection(MacSection section);

    // The back/forward history, shared by all tabs.

    // Records a visit after a tab operation changed what is shown; nothing while an entry is shown.
    void recordNavigation(MacSection section, std::optional<QString> itemId, QString title);
    void goBack();
    void goForward();
    // Shows an entry again through the ordinary opening operations, without recording.
    void showHistoryEntry(const MacNavEntry& entry);

    // Tab lifecycle.

    // Puts the item into the active tab in place, or into a new tab when the active tab is missing or
    // is the recording tab.
    void showInActiveTab(MacSection section, std::optional<QString> itemId, QString title, MacViewHint viewHint);
    // Gives the tab another item, title and first message; its section and hint stay. Not recorded.
    void replaceTabItem(QString tabId, std::optional<QString> itemId, QString title,
                        std::optional<QString> initialMessage);
    // Changes the tab's item only while it shows the expected section and item; answers whether it
    // did. Not recorded.
    bool updateTab(QString tabId, MacSection section, const std::optional<QString>& from,
                   std::optional<QString> to, QString title, std::optional<QString> initialMessage);
    // Closes the tab, writing its pending edits first; the last tab and a recording's tab stay.
    void closeTab(QString tabId);
    // Closes the tab only while it shows the item; answers whether the tab is gone.
    bool closeTab(QString tabId, MacSection ifShowing, const std::optional<QString>& itemId);
    // Drops the dragged tab onto the target: after it when coming from the left, else before it.
    void moveTab(const QString& draggedId, const QString& targetId);
    std::shared_ptr<MacTabSession> activeTabSession() const;
    std::shared_ptr<MacTabSession> tabSession(const QString& tabId) const;

    // Recording. The active tab becomes the recording tab; when the recording has been handed over it
    // becomes the tab of the new memory.

    // Starts a recording of the given type, unless one runs.
    void startRecording(std::optional<MemoryType> type);
    void finishRecording(const QString& memoryId);
    // Ends a recording that produced no memory: its tab comes back as it was.
    void endRecording();

    // Today's digest, or else what the digest fallback offers (the threads list sets it).
    using DigestFallback = std::function<std::optional<MacTabTarget>()>;
    void setDigestFallback(DigestFallback fallback) { digestFallback_ = std::move(fallback); }

    // Shows it in the active tab; false when there is nothing to show.
    bool openDailyDigest();
    bool hasDailyDigest() const;

    // Queues the action for the memory's screen and opens the memory.
    void openMemory(const QString& memoryId, MacMemoryAction action, const QString& title);

    // Shows a history entry in a place of its own before the ordinary opening rules apply; answers
    // whether it did. The work list sets it for plan containers.
    using HistoryEntryHandler = std::function<bool(const MacNavEntry&)>;
    void setHistoryEntryHandler(HistoryEntryHandler handler) { historyEntryHandler_ = std::move(handler); }

    // Position of the tab in tabs, or -1.
    int tabIndex(const QString& tabId) const;
    // Position of the first tab that shows the item of the section, or -1; no item matches no tab.
    int firstTabShowing(MacSection section, const std::optional<QString>& itemId) const;
    // The tab of a running recording, which keeps its content.
    bool isProtectedRecordingTab(const QString& tabId) const;

signals:
    void tabsChanged();
    void activeTabIdChanged();
    void emailTabLinksChanged();
    void tabSessionsChanged();
    void navHistoryChanged();
    void navHistoryIndexChanged();
    void isNavigatingHistoryChanged();
    // The per-account models have been emptied at sign-out.
    void signedOut();
    // The state was reset for an account that just signed in.
    void accountReset();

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

    // Changes the tab at the position through a copy of the list, so observers see one change.
    template <typename Change>
    void editTab(int index, Change change)
    {
        QList<MacTab> tabs = tabs_;
        change(tabs[index]);
        setTabs(std::move(tabs));
    }
    // The account's recording hook: the tab that is active becomes the recording tab.
    void recordingChanging(bool recording);
    void recordingStarted();
    void recordingStopped();
    // Shows a history entry by the ordinary opening rules.
    void openHistoryEntry(const MacNavEntry& entry);

    Navigation* navigation_ = nullptr;
    AccountState* account_ = nullptr;
    // Each drops the saves a closed tab still runs for its last edits; a new account calls them.
    std::vector<std::function<void()>> finishingSaves_;
    QList<MacTab> tabs_;
    std::optional<QString> activeTabId_;
    std::map<QString, QUrl> emailTabLinks_;
    std::map<QString, std::shared_ptr<MacTabSession>> tabSessions_;
    QList<MacNavEntry> navHistory_;
    int navHistoryIndex_ = -1;
    bool isNavigatingHistory_ = false;
    DigestFallback digestFallback_;
    HistoryEntryHandler historyEntryHandler_;
};

} // namespace keldra
