// Opening today's digest, or the first Thread of the home list, when home has nothing else to show.

#include "app/AppState.h"

#include "app/MacTabSession.h"
#include "threads/MacThreadScope.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsViewModel.h"

namespace keldra {

std::optional<ThreadTrack> AppState::currentDigestTrack() const
{
    const auto session = activeTabSession();
    const ThreadTabState* threads = session ? session->existingState<ThreadTabState>() : nullptr;
    const MacThreadScope scope = threads ? threads->homeThreadScope() : MacThreadScope::all;
    const std::vector<ThreadTrack> tracks = mac_thread_scope::tracks(scope, threadsListViewModel_->threads());
    if (tracks.empty())
        return std::nullopt;
    return tracks.front();
}

bool AppState::hasDailyDigest() const
{
    return todayDigestDate_ || currentDigestTrack();
}

bool AppState::openDailyDigest()
{
    QString itemId;
    QString title;
    if (todayDigestDate_) {
        itemId = QStringLiteral("digest:") + *todayDigestDate_;
        title = QStringLiteral("Daily digest");
    } else if (const std::optional<ThreadTrack> track = currentDigestTrack()) {
        itemId = track->id;
        title = track->title;
    } else {
        return false;
    }
    // What is opened now takes the place of the item-less home page in the history.
    if (navHistoryIndex_ >= 0 && navHistoryIndex_ < navHistory_.size()) {
        const MacNavEntry& current = navHistory_[navHistoryIndex_];
        if (current.section() == MacSection::home && !current.itemId()) {
            QList<MacNavEntry> history = navHistory_;
            history.removeAt(navHistoryIndex_);
            const int index = navHistoryIndex_ - 1;
            setNavHistory(std::move(history));
            setNavHistoryIndex(index);
        }
    }
    showInActiveTab(MacSection::read, itemId, title, MacViewHint::default_);
    return true;
}

} // namespace keldra
