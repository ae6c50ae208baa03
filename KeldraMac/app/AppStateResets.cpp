// The two resets the application model runs when an account signs in and when it signs out.

#include "app/AppState.h"

#include "app/MacTabSession.h"
#include "email/GmailDraftSyncSetting.h"
#include "home/HomeViewModel.h"
#include "memories/MemoriesViewModel.h"
#include "providers/CalendarSettingsModel.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsViewModel.h"
#include "work/WorkListViewModel.h"

#include <utility>

#include <algorithm>

namespace keldra {

void AppState::resetForAccount()
{
    // A copy: observers of a disposed session may already change the tabs.
    const auto oldSessions = tabSessions_;
    for (const auto& entry : oldSessions) {
        if (entry.second->lifecycle() != MacTabSession::Lifecycle::disposed)
            entry.second->dispose();
    }
    // Edits of a tab closed under the previous account must not reach the next one.
    for (const auto& cancel : std::exchange(finishingSaves_, {}))
        cancel();
    setTabs({MacTab::makeDefault()});
    setTabSessions({{MacTab::defaultId, makeDefaultSession()}});
    setActiveTabId(MacTab::defaultId);
    setEmailTabLinks({});
    setNavHistory({});
    setNavHistoryIndex(-1);
    setSelectedSection(MacSection::home);
    // Passing through "unavailable" closes an account page left open by the previous account.
    setAccountSettingsAvailable(false);
    setAccountSettingsAvailable(true);
}

void AppState::resetForSignOut()
{
    threadsListViewModel_->reset();
    archivedThreadsModel_->reset();
    memoriesListViewModel_->reset();

    workListViewModel_->stop();
    setWorkListViewModel(std::make_shared<WorkListViewModel>());

    homeListViewModel_->stopConversationObservation();
    homeListViewModel_->setDatabase(nullptr);
    std::vector<RecentItem> recents = homeListViewModel_->recents();
    std::erase_if(recents, [](const RecentItem& item) { return item.type == QLatin1String("conversation"); });
    homeListViewModel_->setRecents(std::move(recents));

    for (const auto& entry : tabSessions_) {
        if (ThreadTabState* threads = entry.second->existingState<ThreadTabState>())
            threads->releaseViewModels();
    }

    gmailDraftSync_->reset();
    calendarSettings_->reset();

    ThreadNextMeetingsStore& nextMeetings = ThreadNextMeetingsStore::shared();
    nextMeetings.setMeetings({});
    nextMeetings.setLastRead(std::nullopt);
}

} // namespace keldra
