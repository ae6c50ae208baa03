#include "search/MacBrowse.h"

#include "api/models/AssetKindDefinition.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace keldra::mac_browse {

namespace {

bool isKnownType(const MacBrowseItem& item)
{
    return item.kind() != MacSearchKind::document || !item.documentType ||
           richTextKinds().contains(item.documentType->toLower());
}

bool inScope(const MacBrowseItem& item, MacSearchScope scope)
{
    if (scope == MacSearchScope::all)
        return true;
    const std::optional<MacSearchKind> kind = mac_search_scope::resultKind(scope);
    return kind && *kind == item.kind();
}

// The refinements of one search, worked out once.
struct AppliedFilters {
    std::optional<QString> documentType;
    bool fromAction = false;
    std::optional<Timestamp> cutoff;
    std::optional<QString> workspaceId;
    bool favoritesOnly = false;
    bool hasOutput = false;

    AppliedFilters(MacSearchScope scope, const MacSearchFilters& filters, Timestamp now)
    {
        const std::set<MacBrowseFilterKind>& offered = mac_search_scope::filterKinds(scope);
        const auto offers = [&](MacBrowseFilterKind kind) { return offered.contains(kind); };
        if (offers(MacBrowseFilterKind::documentType) && filters.documentType)
            documentType = filters.documentType->toLower();
        fromAction = offers(MacBrowseFilterKind::fromAction) && filters.fromAction;
        if (offers(MacBrowseFilterKind::recency) && filters.recency != MacRecencyWindow::any)
            cutoff = now - std::chrono::seconds(mac_recency_window::seconds(filters.recency));
        if (offers(MacBrowseFilterKind::workspace))
            workspaceId = filters.workspaceId;
        favoritesOnly = offers(MacBrowseFilterKind::favorites) && filters.favoritesOnly;
        hasOutput = offers(MacBrowseFilterKind::hasOutput) && filters.hasOutput;
    }

    bool pass(const MacBrowseItem& item) const
    {
        if (documentType && (!item.documentType || item.documentType->toLower() != *documentType))
            return false;
        if (fromAction && !item.lineage)
            return false;
        if (cutoff && item.date < *cutoff)
            return false;
        if (workspaceId && item.workspaceId != workspaceId)
            return false;
        if (favoritesOnly && !item.isFavorite)
            return false;
        return !hasOutput || item.output;
    }
};

bool holdsEveryWord(const MacBrowseItem& item, const QStringList& words)
{
    return std::all_of(words.begin(), words.end(), [&](const QString& word) { return item.haystack().contains(word); });
}

std::vector<std::pair<QString, int>> ranked(const std::map<QString, int>& counts)
{
    std::vector<std::pair<QString, int>> pairs(counts.begin(), counts.end());
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return pairs;
}

} // namespace

QString kindLabel(const QString& assetType) { return AssetKindDefinition::labelFor(assetType.toLower()); }

std::optional<QString> lineageText(const MacBrowseItem& item)
{
    if (item.kind() != MacSearchKind::document || !item.lineage)
        return std::nullopt;
    QStringList parts;
    if (item.lineage->threadSubject && !item.lineage->threadSubject->isEmpty())
        parts.append(*item.lineage->threadSubject);
    if (item.lineage->taskId || item.lineage->actionId)
        parts.append(QStringLiteral("Action"));
    if (parts.isEmpty())
        return std::nullopt;
    parts.append(kindLabel(item.documentType.value_or(QString())));
    return parts.join(QStringLiteral(" → "));
}

bool precedes(const MacBrowseItem& a, const MacBrowseItem& b)
{
    if (a.date != b.date)
        return a.date > b.date;
    return a.id() < b.id();
}

bool precedes(const MacBrowseItem& a, const MacBrowseItem& b, const QString& normalizedQuery)
{
    if (!normalizedQuery.isEmpty()) {
        const bool aMarked = a.statusLabel().has_value();
        const bool bMarked = b.statusLabel().has_value();
        if (aMarked != bMarked)
            return bMarked;
    }
    return precedes(a, b);
}

std::vector<MacBrowseItem> search(const std::vector<MacBrowseItem>& items, MacSearchScope scope, const QString& query,
                                  const MacSearchFilters& filters, Timestamp now)
{
    const QString q = query.trimmed().toLower();
    const QStringList words = q.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const AppliedFilters applied(scope, filters, now);
    if (scope == MacSearchScope::emails)
        return {};
    // The matches are ordered as references with their status mark worked out once; only the
    // result is copied.
    struct Match {
        const MacBrowseItem* item;
        bool marked;
    };
    std::vector<Match> matches;
    for (const MacBrowseItem& item : items) {
        if (isKnownType(item) && inScope(item, scope) && holdsEveryWord(item, words) && applied.pass(item))
            matches.push_back({&item, !q.isEmpty() && item.statusLabel().has_value()});
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.marked != b.marked)
            return b.marked;
        return precedes(*a.item, *b.item);
    });
    std::vector<MacBrowseItem> found;
    found.reserve(matches.size());
    for (const Match& match : matches)
        found.push_back(*match.item);
    return found;
}

std::vector<MacBrowseItem> merge(const std::vector<MacBrowseItem>& base, const std::vector<MacBrowseItem>& extra)
{
    std::vector<MacBrowseItem> merged = base;
    std::unordered_set<QString> taken;
    for (const MacBrowseItem& item : base)
        taken.insert(item.id());
    for (const MacBrowseItem& item : extra) {
        if (taken.insert(item.id()).second)
            merged.push_back(item);
    }
    return merged;
}

std::vector<Group> groups(const std::vector<MacBrowseItem>& items, const QString& query,
                          const std::vector<MacBrowseItem>& serverMemories,
                          const std::vector<MacBrowseItem>& serverDesigns, Timestamp now)
{
    const std::vector<MacBrowseItem> matched = search(items, MacSearchScope::all, query, MacSearchFilters::none(), now);
    std::vector<Group> result;
    for (MacSearchKind kind : mac_search_kind::all) {
        std::vector<MacBrowseItem> ofKind;
        std::copy_if(matched.begin(), matched.end(), std::back_inserter(ofKind),
                     [&](const MacBrowseItem& item) { return item.kind() == kind; });
        if (kind == MacSearchKind::memory)
            ofKind = merge(ofKind, serverMemories);
        else if (kind == MacSearchKind::document)
            ofKind = merge(ofKind, serverDesigns);
        if (ofKind.size() > 5)
            ofKind.erase(ofKind.begin() + 5, ofKind.end());
        if (!ofKind.empty())
            result.push_back({kind, std::move(ofKind)});
    }
    return result;
}

std::vector<MacBrowseItem> recents(const std::vector<MacBrowseItem>& items, Timestamp now)
{
    const std::vector<MacBrowseItem> sorted = search(items, MacSearchScope::all, QString(), MacSearchFilters::none(), now);
    std::vector<MacBrowseItem> picked;
    std::unordered_set<QString> taken;
    for (MacSearchKind kind : mac_search_kind::all) {
        const auto newest =
            std::find_if(sorted.begin(), sorted.end(), [&](const MacBrowseItem& item) { return item.kind() == kind; });
        if (newest != sorted.end()) {
            picked.push_back(*newest);
            taken.insert(newest->id());
        }
    }
    for (const MacBrowseItem& item : sorted) {
        if (picked.size() >= 8)
            break;
        if (taken.insert(item.id()).second)
            picked.push_back(item);
    }
    if (picked.size() > 8)
        picked.erase(picked.begin() + 8, picked.end());
    std::sort(picked.begin(), picked.end(),
              [](const MacBrowseItem& a, const MacBrowseItem& b) { return precedes(a, b); });
    return picked;
}

std::vector<std::pair<QString, int>> workspaceCounts(const std::vector<MacBrowseItem>& items, MacSearchKind kind)
{
    std::map<QString, int> counts;
    for (const MacBrowseItem& item : items) {
        if (item.kind() == kind && item.workspaceId)
            ++counts[*item.workspaceId];
    }
    return ranked(counts);
}

std::vector<std::pair<QString, int>> documentTypeCounts(const std::vector<MacBrowseItem>& items)
{
    std::map<QString, int> counts;
    for (const MacBrowseItem& item : items) {
        if (item.kind() != MacSearchKind::document || !item.documentType)
            continue;
        const QString type = item.documentType->toLower();
        if (richTextKinds().contains(type))
            ++counts[type];
    }
    return ranked(counts);
}

} // namespace keldra::mac_browse
