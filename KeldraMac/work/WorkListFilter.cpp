/*
 * Cuts a work list snapshot down to what one screen shows and picks the words for when nothing is
 * left. The search text is normalised once per call and handed to keeps, which expects it already
 * trimmed and lowered. The empty state normalises the text the same way, so a search of blanks
 * counts as no search on both paths.
 */
#include "work/WorkListFilter.h"

#include <algorithm>

namespace keldra {

namespace {

// "  Plan A " becomes "plan a", and a text of blanks becomes empty, which keeps takes as matching
// everything.
QString queryOf(const QString& searchText)
{
    return searchText.trimmed().toLower();
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Between ASCII texts a case-blind match is the lowered one, without lowering a copy of each title.
bool contains(const QString& text, const QString& query)
{
    // The query is lowered already, so outside ASCII the text must go through the same toLower
    // before the exact comparison below.
    if (isAscii(text) && isAscii(query))
        return text.contains(query, Qt::CaseInsensitive);
    return text.toLower().contains(query);
}

} // namespace

bool WorkListFilter::keeps(const WorkListItem& item, const QString& query) const
{
    const WorkRow& row = item.row;
    if (favoritesOnly && !row.root.isFavorite)
        return false;
    // An empty query ends the test here, before a title is read. A missing subject counts as empty
    // text, which no non-empty query is found in.
    if (query.isEmpty() || contains(row.root.displayTitle(), query) || contains(row.threadSubject.value_or(QString()), query))
        return true;
    // One matching child keeps the whole item, its other children included.
    for (const WorkAsset& child : row.children)
        if (contains(child.displayTitle(), query))
            return true;
    return false;
}

std::vector<WorkListSection> WorkListFilter::visibleSections(const WorkListSnapshot& snapshot) const
{
    const QString query = queryOf(searchText);
    std::vector<WorkListSection> visible;
    // Only the kept items are copied, straight from the snapshot, each once: an item is over a
    // kilobyte, so the section's room is made for them up front rather than grown.
    std::vector<const WorkListItem*> matches;
    for (const WorkSection section : workScopeSections(scope)) {
        matches.clear();
        // The section is compared first, so the text search runs just for items of this section.
        // The pointers stay good because the snapshot is not changed during the call.
        for (const WorkListItem& item : snapshot.items)
            if (item.placement.section == section && keeps(item, query))
                matches.push_back(&item);
        if (matches.empty())
            continue;
        WorkListSection kept{section, {}};
        kept.items.reserve(matches.size());
        for (const WorkListItem* item : matches)
            kept.items.push_back(*item);
        visible.push_back(std::move(kept));
    }
    return visible;
}

// scopeCount is the number of items in the scope before search and favourites narrow them. With 3
// items, a search and the favourites both on, the search's words win; with 0 items both are passed
// over, since clearing them would bring nothing back.
WorkListEmptyState WorkListEmptyState::of(const WorkListFilter& filter, int scopeCount)
{
    const QString tray = QStringLiteral("tray");
    const QString box = QStringLiteral("archivebox");
    if (scopeCount > 0 && !queryOf(filter.searchText).isEmpty())
        return {filter.scope == WorkScope::archived ? box : tray, QStringLiteral("No matching work"),
                QStringLiteral("Nothing matches your search.")};
    if (scopeCount > 0 && filter.favoritesOnly)
        return {QStringLiteral("star"), QStringLiteral("No favorite work"),
                QStringLiteral("Star work with its star or its menu and it shows up here.")};
    switch (filter.scope) {
    case WorkScope::all:
        // The trailing true sets offersCreateNew; the other states leave it at false.
        return {tray, QStringLiteral("No work in progress"), QStringLiteral("Start a document and it shows up here."), true};
    case WorkScope::needsYou:
        return {tray, QStringLiteral("Nothing needs you"), QStringLiteral("Work that is waiting for you shows up here.")};
    case WorkScope::working:
        return {tray, QStringLiteral("Nothing is running"), QStringLiteral("Work Keldra is doing shows up here.")};
    case WorkScope::inProgress:
        return {tray, QStringLiteral("No work in progress"), QStringLiteral("Work you changed lately shows up here.")};
    case WorkScope::quiet:
        return {tray, QStringLiteral("No quiet work"), QStringLiteral("Work left alone for two weeks shows up here.")};
    case WorkScope::archived:
        // Archived leaves the switch for the return below, which also serves a value outside the
        // cases.
        break;
    }
    return {box, QStringLiteral("No archived work"), QStringLiteral("Work you archive or send shows up here.")};
}

QString workSectionLabel(WorkSection section)
{
    switch (section) {
    case WorkSection::needsYou:
        return QStringLiteral("Needs you");
    case WorkSection::working:
        return QStringLiteral("Working");
    case WorkSection::inProgress:
        return QStringLiteral("In progress");
    case WorkSection::quiet:
        return QStringLiteral("Quiet");
    case WorkSection::archived:
        break;
    }
    return QStringLiteral("Archived");
}

} // namespace keldra
