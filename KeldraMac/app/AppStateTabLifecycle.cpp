// What happens to a tab after it opened: other content, closing, reordering, and its session.

#include "app/AppState.h"

#include "app/MacTabSession.h"

#include <algorithm>

namespace keldra {

namespace {

// Tells a live session the tab's new item; a disposed session hears nothing more.
void tellItem(const std::shared_ptr<MacTabSession>& session, const std::optional<QString>& itemId)
{
    if (session && session->lifecycle() != MacTabSession::Lifecycle::disposed)
        session->setItemId(itemId);
}

} // namespace

std::shared_ptr<MacTabSession> AppState::activeTabSession() const
{
    return activeTabId_ ? tabSession(*activeTabId_) : nullptr;
}

// An unknown id gives null, which callers must expect: closeTab() drops the session before the
// tab.
std::shared_ptr<MacTabSession> AppState::tabSession(const QString& tabId) const
{
    const auto found = tabSessions_.find(tabId);
    return found == tabSessions_.end() ? nullptr : found->second;
}

void AppState::showInActiveTab(MacSection section, std::optional<QString> itemId, QString title, MacViewHint viewHint)
{
    if (focusRecordingTab(section, itemId))
        return;
    const int index = activeTabId_ ? tabIndex(*activeTabId_) : -1;
    // The index test comes first because it also covers an unset activeTabId_, which the second
    // test dereferences. The recording tab keeps its content, so the item goes to a tab of its
    // own.
    if (index < 0 || isProtectedRecordingTab(*activeTabId_)) {
        openTab(section, std::move(itemId), std::move(title), viewHint);
        return;
    }
    // Item and title are copied, not moved, as the session and the navigation record need them
    // afterwards.
    editTab(index, [&](MacTab& tab) {
        tab.section = section;
        tab.itemId = itemId;
        tab.title = title;
        tab.viewHint = viewHint;
        tab.initialMessage.reset();
    });
    if (const auto session = tabSession(*activeTabId_))
        session->retarget(section, itemId);
    recordNavigation(section, std::move(itemId), std::move(title));
}

// Swaps the item within the tab's section: section and view hint stay, and no navigation is
// recorded.
void AppState::replaceTabItem(QString tabId, std::optional<QString> itemId, QString title,
                              std::optional<QString> initialMessage)
{
    const int index = tabIndex(tabId);
    if (index < 0)
        return;
    editTab(index, [&](MacTab& tab) {
        tab.itemId = itemId;
        tab.title = std::move(title);
        tab.initialMessage = std::move(initialMessage);
    });
    tellItem(tabSession(tabId), itemId);
}

// Like replaceTabItem(), but only while the tab still shows the expected section and item. A
// caller acting on an older state gets false and overwrites nothing.
bool AppState::updateTab(QString tabId, MacSection section, const std::optional<QString>& from,
                         std::optional<QString> to, QString title, std::optional<QString> initialMessage)
{
    const int index = tabIndex(tabId);
    if (index < 0 || tabs_[index].section != section || tabs_[index].itemId != from)
        return false;
    editTab(index, [&](MacTab& tab) {
        tab.itemId = to;
        tab.title = std::move(title);
        tab.initialMessage = std::move(initialMessage);
    });
    tellItem(tabSession(tabId), to);
    return true;
}

void AppState::closeTab(QString tabId)
{
    // At least one tab stays open, and the recording tab cannot be closed while recording.
    if (tabs_.size() < 2 || isProtectedRecordingTab(tabId))
        return;
    const int index = tabIndex(tabId);
    if (index < 0)
        return;
    auto sessions = tabSessions_;
    if (const auto found = sessions.find(tabId); found != sessions.end()) {
        // This pointer keeps the session alive once it is out of the map, so it can still write
        // its edits.
        const std::shared_ptr<MacTabSession> session = found->second;
        sessions.erase(found);
        setTabSessions(std::move(sessions));
        // Closing keeps the user's last edits: the session writes them before it ends.
        for (TabWorkCanceller& cancel : session->closeAndFlush())
            finishingSaves_.push_back(std::move(cancel));
    }
    auto links = emailTabLinks_;
    links.erase(tabId);
    setEmailTabLinks(std::move(links));
    QList<MacTab> tabs = tabs_;
    tabs.removeAt(index);
    setTabs(std::move(tabs));
    // The right neighbour moves into the gap and is selected. Of A, B, C, closing B (index 1)
    // selects C; closing C (index 2) is capped at 1 and selects B. The closed tab's session is
    // already gone from the map, so selectTab() does not deactivate it.
    if (activeTabId_ == tabId) {
        const QString next = tabs_[std::min<qsizetype>(index, tabs_.size() - 1)].id;
        selectTab(next);
    }
}

bool AppState::closeTab(QString tabId, MacSection ifShowing, const std::optional<QString>& itemId)
{
    const int index = tabIndex(tabId);
    if (index < 0 || tabs_[index].section != ifShowing || tabs_[index].itemId != itemId)
        return false;
    closeTab(tabId);
    // closeTab() may decline, for the last tab or the recording one, so the answer comes from
    // looking the tab up again.
    return tabIndex(tabId) < 0;
}

void AppState::moveTab(const QString& draggedId, const QString& targetId)
{
    const int from = tabIndex(draggedId);
    const int to = tabIndex(targetId);
    if (from < 0 || to < 0 || from == to)
        return;
    // Coming from the left the tab lands after the target, from the right before it: after taking
    // the tab out, both are the target's old position.
    QList<MacTab> tabs = tabs_;
    // In A, B, C, D, dragging A onto C removes index 0 and inserts at 2, giving B, C, A, D.
    // Dragging D onto B inserts at 1, giving A, D, B, C.
    MacTab dragged = tabs.takeAt(from);
    tabs.insert(to, std::move(dragged));
    setTabs(std::move(tabs));
}

} // namespace keldra
