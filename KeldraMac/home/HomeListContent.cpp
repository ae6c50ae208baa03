#include "home/HomeListContent.h"

#include <algorithm>
#include <iterator>

namespace keldra::home_list {

namespace {

// The search, trimmed and lowercased, and whether it is ASCII alone.
struct Query {
    QString text;
    bool ascii = true;
};

// One pass with no early exit, so that the compiler checks many characters at a time.
bool isAscii(QStringView text)
{
    const char16_t* chars = text.utf16();
    char16_t bits = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        bits |= chars[i];
    return bits < 0x80;
}

Query query(const HomeListFilter& filter)
{
    QString text = filter.searchText.trimmed().toLower();
    const bool ascii = isAscii(text);
    return {std::move(text), ascii};
}

// Whether the text holds the ASCII query with its letters A to Z lowered, matching no other
// character.
bool containsLoweredAscii(QStringView text, QStringView query)
{
    const auto lowered = [](char16_t c) { return char16_t(c - u'A') < 26 ? char16_t(c + 32) : c; };
    const char16_t* chars = text.utf16();
    const char16_t* wanted = query.utf16();
    for (qsizetype start = 0; start + query.size() <= text.size(); ++start) {
        qsizetype matched = 0;
        while (matched < query.size() && lowered(chars[start + matched]) == wanted[matched])
            ++matched;
        if (matched == query.size())
            return true;
    }
    return false;
}

// Whether the lowercased text contains the lowercased query. An ASCII query found among the
// text's ASCII characters is found in the lowercased text too, whatever the rest lowers to; only
// a text with other characters, where it is not found so, goes through the full lowercase mapping.
// An ASCII text lowers to ASCII, so it never holds a query of other characters.
bool contains(const QString& text, const Query& query)
{
    if (query.text.isEmpty())
        return true;
    if (query.ascii && containsLoweredAscii(text, query.text))
        return true;
    return !isAscii(text) && text.toLower().contains(query.text);
}

bool matches(const ThreadTrack& track, const Query& query)
{
    return contains(track.title, query) || contains(track.summary, query)
        || (track.statusHeadline && contains(*track.statusHeadline, query));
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
// section's run goes under its header as it stands.
void appendGrouped(std::vector<HomeListRow>& rows, const std::vector<const ThreadTrack*>& visible)
{
    for (auto run = visible.begin(); run != visible.end();) {
        const ThreadListSection section = (*run)->section;
        const auto end = std::find_if(run, visible.end(),
                                      [section](const ThreadTrack* track) { return track->section != section; });
        rows.emplace_back(HomeSectionRow{section, static_cast<int>(end - run)});
        for (; run != end; ++run)
            rows.emplace_back(HomeThreadRow{*run});
    }
}

} // namespace

std::vector<const ThreadTrack*> visibleThreads(const std::vector<ThreadTrack>& threads, const HomeListFilter& filter)
{
    const Query search = query(filter);
    if (!filter.favoritesOnly && search.text.isEmpty())
        return mac_thread_scope::tracks(filter.scope(), threads);
    return mac_thread_scope::tracks(filter.scope(), threads, [&](const ThreadTrack& track) {
        return (!filter.favoritesOnly || track.isFavorite) && (search.text.isEmpty() || matches(track, search));
    });
}

std::vector<ArchivedThreadItem> visibleArchivedItems(const std::vector<ArchivedThreadItem>& items,
                                                     const HomeListFilter& filter)
{
    if (filter.tabScope != MacThreadScope::archived)
        return {};
    const Query search = query(filter);
    std::vector<ArchivedThreadItem> visible;
    std::copy_if(items.begin(), items.end(), std::back_inserter(visible), [&](const ArchivedThreadItem& item) {
        return contains(item.subject, search) || contains(item.summary, search);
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
    const std::vector<const ThreadTrack*> visible = visibleThreads(sources.threads, filter);
    const std::vector<ArchivedThreadItem> archived = visibleArchivedItems(sources.archived, filter);
    const bool noVisibleThreads = visible.empty();
    std::vector<HomeListRow> rows;
    rows.reserve(visible.size() + archived.size() + 5);
    if (filter.isFlat()) {
        for (const ThreadTrack* track : visible)
            rows.emplace_back(HomeThreadRow{track});
    } else {
        appendGrouped(rows, visible);
    }
    rows.insert(rows.end(), archived.begin(), archived.end());
    if (sources.loadingMore)
        rows.emplace_back(HomeLoadingMoreRow{});
    if (auto empty = emptyState(sources, filter, noVisibleThreads, archived.empty()))
        rows.emplace_back(std::move(*empty));
    return rows;
}

} // namespace keldra::home_list
