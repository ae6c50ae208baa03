// Opening items in tabs: reusing the active tab, bringing forward the tab that shows an item, or
// opening a new one, and the sidebar's section switch.

#include "app/AppState.h"

#include "app/AccountState.h"
#include "app/MacTabSession.h"
#include "app/MacTabTitle.h"
#include "app/Navigation.h"

#include <QUuid>

namespace keldra {

namespace {

// A missing item id matches no tab, not even one on the section's empty page, so opening without
// an item never lands on an existing tab through this test.
bool showsItem(const MacTab& tab, MacSection section, const std::optional<QString>& itemId)
{
    return itemId && tab.section == section && tab.itemId == itemId;
}

// Whether the sidebar's section switch counts the tab as one of the section's tabs.
bool belongsToSection(const MacTab& tab, MacSection section)
{
    switch (section) {
    case MacSection::work:
        return tab.isWorkItem();
    case MacSection::home:
        // The bare home page does not count. On such a tab, showSection(home) looks for a home tab
        // with an item and then turns to openDailyDigest().
        return tab.section == MacSection::home && tab.itemId.has_value();
    default:
        return tab.section == section;
    }
}

} // namespace

// The position holds only until tabs_ is next replaced, so keep the id, not the index, across
// changes. An unknown id gives -1.
int AppState::tabIndex(const QString& tabId) const
{
    for (qsizetype index = 0; index < tabs_.size(); ++index) {
        if (tabs_[index].id == tabId)
            return static_cast<int>(index);
    }
    return -1;
}

int AppState::firstTabShowing(MacSection section, const std::optional<QString>& itemId) const
{
    for (qsizetype index = 0; index < tabs_.size(); ++index) {
        if (showsItem(tabs_[index], section, itemId))
            return static_cast<int>(index);
    }
    return -1;
}

// Protection ends with isRecording(), even if the tab id is still stored. An unset
// recordingTabId() equals no id, so nothing is protected then.
bool AppState::isProtectedRecordingTab(const QString& tabId) const
{
    return account_->isRecording() && account_->recordingTabId() == tabId;
}

std::optional<MacTab> AppState::activeTab() const
{
    const int index = activeTabId_ ? tabIndex(*activeTabId_) : -1;
    if (index < 0)
        return std::nullopt;
    return tabs_[index];
}

bool AppState::isShowingRecordingTab() const
{
    // Two unset optionals compare equal, so without the middle test this would hold with neither a
    // recording tab nor an active one.
    return account_->isRecording() && account_->recordingTabId() && activeTabId_ == account_->recordingTabId();
}

// Taking the id by value keeps it intact while the setters below replace the state it may have
// come from. An unknown id changes nothing.
void AppState::selectTab(QString tabId)
{
    const int index = tabIndex(tabId);
    if (index < 0)
        return;
    const MacTab tab = tabs_[index];
    // Selecting the tab that is already active skips this step, yet still activates its session
    // and records a navigation below.
    if (activeTabId_ != tabId && activeTabId_) {
        if (const auto previous = tabSession(*activeTabId_))
            previous->deactivate();
    }
    setActiveTabId(tabId);
    // The recording tab comes forward with its session left inactive; recordingStopped() activates
    // it if the tab is still in front by then.
    if (!isProtectedRecordingTab(tabId)) {
        if (const auto session = tabSession(tabId))
            session->activate();
    }
    recordNavigation(tab.section, tab.itemId, tab.title);
}

bool AppState::focusRecordingTab(MacSection section, const std::optional<QString>& itemId)
{
    const AccountState& account = *account_;
    // The lookup of the tab itself makes a recording tab that no longer exists count as no match,
    // so callers go on to open the item elsewhere.
    if (section != MacSection::memories || !account.isRecording() || !itemId || account.activeTranscriptId() != itemId
        || !account.recordingTabId() || tabIndex(*account.recordingTabId()) < 0)
        return false;
    if (activeTabId_ != account_->recordingTabId())
        selectTab(*account_->recordingTabId());
    return true;
}

void AppState::open(MacSection section, std::optional<QString> itemId, std::optional<QString> title,
                    MacViewHint viewHint)
{
    if (focusRecordingTab(section, itemId))
        return;
    const std::optional<MacTab> active = activeTab();
    // A tab of the same section is reused before other tabs are searched: with document A active,
    // opening document B turns this tab to B even if another tab shows B. When it already shows
    // the item, title and hint are ignored.
    if (active && active->section == section && !isProtectedRecordingTab(active->id)) {
        if (!showsItem(*active, section, itemId))
            showInActiveTab(section, std::move(itemId), title.value_or(mac_tab_title::forItem(section)), viewHint);
        return;
    }
    const int found = firstTabShowing(section, itemId);
    if (found < 0) {
        openTab(section, std::move(itemId), title.value_or(mac_tab_title::forItem(section)), viewHint);
        return;
    }
    // Without a title from the caller the found tab keeps its own, rather than falling back to the
    // section's general one.
    if (title)
        editTab(found, [&](MacTab& tab) { tab.title = *title; });
    const QString id = tabs_[found].id;
    selectTab(id);
}

// Unlike open(), this never turns the active tab to another item: it selects a tab that already
// shows the item, updating title and hint, or adds one. The returned id names the tab now showing
// the item.
QString AppState::openTab(MacSection section, std::optional<QString> itemId, QString title, MacViewHint viewHint)
{
    if (account_->recordingTabId() && focusRecordingTab(section, itemId))
        return *account_->recordingTabId();
    if (const int found = firstTabShowing(section, itemId); found >= 0) {
        editTab(found, [&](MacTab& tab) {
            tab.title = std::move(title);
            tab.viewHint = viewHint;
        });
        const QString id = tabs_[found].id;
        selectTab(id);
        return id;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The session first, so that observers of the tabs always find the new tab's session.
    auto sessions = tabSessions_;
    // The session copies itemId here because the tab takes it by move below.
    sessions[id] = std::make_shared<MacTabSession>(id, section, itemId, false);
    setTabSessions(std::move(sessions));
    QList<MacTab> tabs = tabs_;
    tabs.append(MacTab{id, section, std::move(itemId), std::move(title), viewHint, std::nullopt});
    setTabs(std::move(tabs));
    // Only now can the tab be selected: selectTab() ignores an id that is not yet in tabs_.
    selectTab(id);
    return id;
}

// Changes the tab only if it still shows the section and item the caller expects; otherwise
// nothing is touched and the result is false. Two unset item ids count as equal, so an empty page
// can be expected too.
bool AppState::retargetTab(QString tabId, MacSection showing, const std::optional<QString>& showingItemId,
                           MacSection to, std::optional<QString> itemId, QString title, MacViewHint viewHint)
{
    const int index = tabIndex(tabId);
    if (index < 0 || tabs_[index].section != showing || tabs_[index].itemId != showingItemId)
        return false;
    editTab(index, [&](MacTab& tab) {
        tab.section = to;
        tab.itemId = itemId;
        tab.title = title;
        tab.viewHint = viewHint;
        tab.initialMessage.reset();
    });
    if (const auto session = tabSession(tabId))
        session->retarget(to, itemId);
    // A tab in the background changes without a navigation being recorded; selecting it later
    // records one.
    if (activeTabId_ == tabId) {
        recordNavigation(to, std::move(itemId), std::move(title));
    }
    return true;
}

void AppState::showSection(MacSection section)
{
    navigation_->setSelectedSection(section);
    if (const std::optional<MacTab> active = activeTab(); active && belongsToSection(*active, section)) {
        // The active tab already fits, so the current history entry only gets the section as its
        // destination and no entry is added. The index is -1 after an account reset, hence the
        // range check.
        if (navHistoryIndex_ >= 0 && navHistoryIndex_ < navHistory_.size()) {
            QList<MacNavEntry> history = navHistory_;
            history[navHistoryIndex_].destination = mac_section::sidebarSection(section);
            setNavHistory(std::move(history));
        }
        return;
    }
    for (const MacTab& tab : tabs_) {
        if (belongsToSection(tab, section)) {
            const QString id = tab.id;
            selectTab(id);
            return;
        }
    }
    if (section == MacSection::home && openDailyDigest())
        return;
    // The work section has no empty page of its own: the tab gets the write section, but the title
    // made for work.
    const MacSection shown = section == MacSection::work ? MacSection::write : section;
    showInActiveTab(shown, std::nullopt, mac_tab_title::forEmptyPage(section), MacViewHint::default_);
}

void AppState::switchToSection(MacSection section)
{
    navigation_->setSettingsSection(std::nullopt);
    showSection(section);
}

void AppState::openMemory(const QString& memoryId, MacMemoryAction action, const QString& title)
{
    // The action is stored before the tab opens, so whatever reacts to the opening finds it. A
    // memory holds one pending action; a later one replaces it.
    auto actions = account_->pendingMemoryActions();
    actions[memoryId] = action;
    account_->setPendingMemoryActions(std::move(actions));
    open(MacSection::memories, memoryId, title, MacViewHint::default_);
}

} // namespace keldra
