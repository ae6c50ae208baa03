#include "home/HomeListContent.h"

#include "threads/MacThreadGroup.h"

#include <algorithm>

namespace keldra::home_list {

namespace {

QString query(const HomeListFilter& filter)
{
    return filter.searchText.trimmed().toLower();
}

bool contains(const QString& text, const QString& query)
{
    return text.toLower().contains(query);
}

bool matches(const ThreadTrack& track, const QString& query)
{
    return contains(track.title, query) || contains(track.summary, query)
        || contains(track.statusHeadline.value_or(QString()), query);
}

HomeListEmptyState archivedEmptyState(const HomeListSources& sources)
{
    if (sources.archived.empty())
        return {"archivebox", "No archived threads", "Threads you archive show up here."};
    return {"archivebox", "No matching threads", "Nothing matches your search."};
}

HomeListEmptyState threadsEmptyState(const HomeListSources& sources, const HomeListFilter& filter)
{
    if (sources.threads.empty())
        return {"book.closed", "No threads yet", "Email and transcript threads will appear here."};
    if (filter.isFlat()) {
        return {"book.closed", "No matching threads",
                QString("No Threads in %1.").arg(mac_thread_scope::title(*filter.tabScope))};
    }
    return {"book.closed", "No matching threads", "Nothing matches your search."};
}

void appendGrouped(std::vector<HomeListRow>& rows, const std::vector<ThreadTrack>& visible)
{
    for (MacThreadGroup& group : MacThreadGroup::groups(visible)) {
        rows.emplace_back(HomeSectionRow{group.section, static_cast<int>(group.threads.size())});
        std::move(group.threads.begin(), group.threads.end(), std::back_inserter(rows));
    }
}

} // namespace

std::vector<ThreadTrack> visibleThreads(const std::vector<ThreadTrack>& threads, const HomeListFilter& filter)
{
    std::vector<ThreadTrack> tracks = mac_thread_scope::tracks(filter.scope(), threads);
    const QString text = query(filter);
    std::erase_if(tracks, [&](const ThreadTrack& track) {
        return (filter.favoritesOnly && !track.isFavorite) || (!text.isEmpty() && !matches(track, text));
    });
    return tracks;
}

std::vector<ArchivedThreadItem> visibleArchivedItems(const std::vector<ArchivedThreadItem>& items,
                                                     const HomeListFilter& filter)
{
    if (filter.tabScope != MacThreadScope::archived)
        return {};
    const QString text = query(filter);
    std::vector<ArchivedThreadItem> visible;
    std::copy_if(items.begin(), items.end(), std::back_inserter(visible), [&](const ArchivedThreadItem& item) {
        return text.isEmpty() || contains(item.subject, text) || contains(item.summary, text);
    });
    return visible;
}

std::optional<HomeListEmptyState> emptyState(const HomeListSources& sources, const HomeListFilter& filter,
                                             bool noVisibleThreads, bool noVisibleArchived)
{
    if (filter.tabScope == MacThreadScope::archived) {
        if (!noVisibleArchived || sources.archivedLoading)
            return std::nullopt;
        return archivedEmptyState(sources);
    }
    if (!noVisibleThreads || sources.threadsLoading)
        return std::nullopt;
    return threadsEmptyState(sources, filter);
}

std::vector<HomeListRow> rows(const HomeListSources& sources, const HomeListFilter& filter)
{
    const std::vector<ThreadTrack> visible = visibleThreads(sources.threads, filter);
    const std::vector<ArchivedThreadItem> archived = visibleArchivedItems(sources.archived, filter);
    std::vector<HomeListRow> rows;
    if (filter.isFlat())
        rows.insert(rows.end(), visible.begin(), visible.end());
    else
        appendGrouped(rows, visible);
    rows.insert(rows.end(), archived.begin(), archived.end());
    if (sources.loadingMore)
        rows.emplace_back(HomeLoadingMoreRow{});
    if (auto empty = emptyState(sources, filter, visible.empty(), archived.empty()))
        rows.emplace_back(std::move(*empty));
    return rows;
}

} // namespace keldra::home_list
