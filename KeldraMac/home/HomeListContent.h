#pragma once

#include "api/models/ArchivedThreadItem.h"
#include "api/models/ThreadListSection.h"
#include "threads/MacThreadScope.h"
#include "threads/ThreadTrack.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// What the home list filters by: the screen's search text and favourites flag, and the active
// tab's scope (none when no tab is active).
struct HomeListFilter {
    QString searchText;
    bool favoritesOnly = false;
    std::optional<MacThreadScope> tabScope;

    MacThreadScope scope() const { return tabScope.value_or(MacThreadScope::all); }
    // A chosen scope other than all lists one flat run without section headers.
    bool isFlat() const { return tabScope && *tabScope != MacThreadScope::all; }
};

// What the list shows when nothing is listed, and why.
struct HomeListEmptyState {
    QString symbol;
    QString title;
    QString subtitle;

    bool operator==(const HomeListEmptyState&) const = default;
};

// The state of the two models the list reads.
struct HomeListSources {
    const std::vector<ThreadTrack>& threads;
    bool threadsLoading = false;
    bool loadingMore = false;
    const std::vector<ArchivedThreadItem>& archived;
    bool archivedLoading = false;
};

// Rows of the list below the digest card, in display order.
struct HomeSectionRow {
    ThreadListSection section = ThreadListSection::other;
    int count = 0;
    bool operator==(const HomeSectionRow&) const = default;
};
// A Thread's row: the track in the list the rows were made from, which whoever keeps the rows
// keeps alive. Rows of one list are equal by address; rows of two lists by value.
struct HomeThreadRow {
    const ThreadTrack* track = nullptr;
    bool operator==(const HomeThreadRow& other) const { return track == other.track || *track == *other.track; }
};
struct HomeLoadingMoreRow {
    bool operator==(const HomeLoadingMoreRow&) const = default;
};
using HomeListRow = std::variant<HomeSectionRow, HomeThreadRow, ArchivedThreadItem, HomeLoadingMoreRow,
                                 HomeListEmptyState>;

namespace home_list {

// The Threads the list shows: the scope's tracks, then favourites, then the search on title,
// summary and status headline (trimmed, case-insensitive substring); pointers into `threads`.
std::vector<const ThreadTrack*> visibleThreads(const std::vector<ThreadTrack>& threads, const HomeListFilter& filter);
std::vector<const ThreadTrack*> visibleThreads(const std::vector<ThreadTrack>&&, const HomeListFilter&) = delete;
// The archived Threads shown under the archived scope, searched on subject and summary.
std::vector<ArchivedThreadItem> visibleArchivedItems(const std::vector<ArchivedThreadItem>& items,
                                                     const HomeListFilter& filter);
std::optional<HomeListEmptyState> emptyState(const HomeListSources& sources, const HomeListFilter& filter,
                                             bool noVisibleThreads, bool noVisibleArchived);
// The rows point into sources.threads, which must outlive them.
std::vector<HomeListRow> rows(const HomeListSources& sources, const HomeListFilter& filter);

} // namespace home_list

} // namespace keldra
