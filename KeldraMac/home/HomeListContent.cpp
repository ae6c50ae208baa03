#include "home/HomeListContent.h"

#include <algorithm>
#include <iterator>

namespace keldra::home_list {

namespace {

QString query(const HomeListFilter& filter)
{
    return filter.searchText.trimmed().toLower();
}

// Whether the lowercased text contains the query, already lowercased. A text of ASCII alone lowers
// letter by letter, so it is searched as it is; any other goes through the full lowercase mapping.
bool contains(const QString& text, const QString& query)
{
    if (query.isEmpty())
        return true;
    const auto lowered = [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; };
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7f; }))
        return text.toLower().contains(query);
    return std::search(text.begin(), text.end(), query.begin(), query.end(),
                       [&](QChar a, QChar b) { return lowered(a) == b; })
        != text.end();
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

// The visible tracks come in their sections' display order (mac_thread_scope::tracks), so each
// section's run moves under its header as it stands.
void appendGrouped(std::vector<HomeListRow>& rows, std::vector<ThreadTrack>& visible)
{
    for (auto run = visible.begin(); run != visible.end();) {
        const ThreadListSection section = run->section;
        const auto end =
            std::find_if(run, visible.end(), [section](const ThreadTrack& track) { return track.section != section; });
        rows.emplace_back(HomeSectionRow{section, static_cast<int>(end - run)});
        std::move(run, end, std::back_inserter(rows));
        run = end;
    }
}

} // namespace

std::vector<ThreadTrack> visibleThreads(const std::vector<ThreadTrack>& threads, const HomeListFilter& filter)
{
    const QString text = query(filter);
    if (!filter.favoritesOnly && text.isEmpty())
        return mac_thread_scope::tracks(filter.scope(), threads);
    return mac_thread_scope::tracks(filter.scope(), threads, [&](const ThreadTrack& track) {
        return (!filter.favoritesOnly || track.isFavorite) && (text.isEmpty() || matches(track, text));
    });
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
    std::vector<ThreadTrack> visible = visibleThreads(sources.threads, filter);
    const std::vector<ArchivedThreadItem> archived = visibleArchivedItems(sources.archived, filter);
    const bool noVisibleThreads = visible.empty();
    std::vector<HomeListRow> rows;
    rows.reserve(visible.size() + archived.size() + 5);
    if (filter.isFlat())
        std::move(visible.begin(), visible.end(), std::back_inserter(rows));
    else
        appendGrouped(rows, visible);
    rows.insert(rows.end(), archived.begin(), archived.end());
    if (sources.loadingMore)
        rows.emplace_back(HomeLoadingMoreRow{});
    if (auto empty = emptyState(sources, filter, noVisibleThreads, archived.empty()))
        rows.emplace_back(std::move(*empty));
    return rows;
}

} // namespace keldra::home_list
