// The back/forward history: one linear list of visits shared by all tabs, with a current position.

#include "app/AppState.h"

#include "app/Navigation.h"

namespace keldra {

void AppState::recordNavigation(MacSection section, std::optional<QString> itemId, QString title)
{
    if (isNavigatingHistory_)
        return;
    const std::optional<MacTab> active = activeTab();
    const MacNavEntry entry(section, std::move(itemId), std::move(title),
                            mac_section::sidebarSection(navigation_->selectedSection()),
                            active ? active->viewHint : MacViewHint::default_,
                            active ? std::optional<QString>(active->id) : std::nullopt);
    const qsizetype count = navHistory_.size();
    // Only a repeat at the end of the history is dropped; after stepping back it starts a new branch.
    if (count > 0 && navHistoryIndex_ == count - 1 && navHistory_.last() == entry)
        return;
    QList<MacNavEntry> history = navHistory_;
    if (navHistoryIndex_ < count - 1)
        history.remove(navHistoryIndex_ + 1, count - navHistoryIndex_ - 1);
    history.append(entry);
    const int last = static_cast<int>(history.size()) - 1;
    setNavHistory(std::move(history));
    setNavHistoryIndex(last);
}

void AppState::goBack()
{
    if (navHistoryIndex_ <= 0)
        return;
    setNavHistoryIndex(navHistoryIndex_ - 1);
    showHistoryEntry(navHistory_[navHistoryIndex_]);
}

void AppState::goForward()
{
    if (navHistoryIndex_ >= navHistory_.size() - 1)
        return;
    setNavHistoryIndex(navHistoryIndex_ + 1);
    showHistoryEntry(navHistory_[navHistoryIndex_]);
}

void AppState::showHistoryEntry(const MacNavEntry& shown)
{
    // A copy: the opening operations below may change the history the entry came from.
    const MacNavEntry entry = shown;
    setIsNavigatingHistory(true);
    navigation_->setSelectedSection(entry.destination.value_or(entry.section()));
    if (!historyEntryHandler_ || !historyEntryHandler_(entry))
        openHistoryEntry(entry);
    setIsNavigatingHistory(false);
}

void AppState::openHistoryEntry(const MacNavEntry& entry)
{
    // The tab the entry was visited in plays no part here: the ordinary opening rules decide.
    if (entry.itemId()) {
        open(entry.section(), entry.itemId(), entry.title, entry.viewHint);
        return;
    }
    for (const MacTab& tab : tabs_) {
        if (tab.section == entry.section() && !tab.itemId) {
            const QString id = tab.id;
            selectTab(id);
            return;
        }
    }
}

} // namespace keldra
