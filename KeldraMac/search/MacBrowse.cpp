/*
 * Searches, orders and groups browse items held in memory. A search lowers the query, splits it
 * into words, finds the positions of the matching items through an index or a scan, drops those
 * the refinements reject, and orders the rest by the catalog's ready list order or by sorting. The
 * groups and the recents are built on that same matching. matching returns pointers into the
 * caller's items, which have to stay alive and unmoved while the pointers are used; search,
 * groups, recents and merge return copies.
 */
#include "search/MacBrowse.h"

#include "api/models/AssetKindDefinition.h"
#include "search/LocalSearch.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
#include <unordered_set>
#include <utility>

namespace keldra::mac_browse {

namespace {

constexpr std::size_t groupLimit = 5;

bool inScope(const MacBrowseItem& item, MacSearchScope scope)
{
    if (scope == MacSearchScope::all)
        return true;
    // A scope other than all that maps to no result kind takes in no item.
    const std::optional<MacSearchResult::Kind> kind = mac_search_scope::resultKind(scope);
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
        // A refinement counts only if the scope offers it. One that is still set in the filters
        // but not offered here is ignored instead of hiding every item.
        const std::set<MacBrowseFilterKind>& offered = mac_search_scope::filterKinds(scope);
        const auto offers = [&](MacBrowseFilterKind kind) { return offered.contains(kind); };
        if (offers(MacBrowseFilterKind::documentType) && filters.documentType)
            documentType = filters.documentType->toLower();
        fromAction = offers(MacBrowseFilterKind::fromAction) && filters.fromAction;
        // The any window leaves the cutoff empty, so no date is tested at all.
        if (offers(MacBrowseFilterKind::recency) && filters.recency != MacRecencyWindow::any)
            cutoff = now - std::chrono::seconds(mac_recency_window::seconds(filters.recency));
        if (offers(MacBrowseFilterKind::workspace))
            workspaceId = filters.workspaceId;
        favoritesOnly = offers(MacBrowseFilterKind::favorites) && filters.favoritesOnly;
        hasOutput = offers(MacBrowseFilterKind::hasOutput) && filters.hasOutput;
    }

    // Lets matchedPositions return at once without reading an item again.
    bool isEmpty() const
    {
        return !documentType && !fromAction && !cutoff && !workspaceId && !favoritesOnly && !hasOutput;
    }

    bool pass(const MacBrowseItem& item) const
    {
        // An item without a type fails a type filter. The wanted type was lowered once when the
        // filters were built, so only the item's side is lowered here.
        if (documentType && (!item.documentType || item.documentType->toLower() != *documentType))
            return false;
        if (fromAction && !item.lineage)
            return false;
        // An item dated exactly at the cutoff still passes.
        if (cutoff && item.date < *cutoff)
            return false;
        // Compares two optionals: an item without a workspace never equals a chosen one and is
        // dropped.
        if (workspaceId && item.workspaceId != workspaceId)
            return false;
        if (favoritesOnly && !item.isFavorite)
            return false;
        return !hasOutput || item.output;
    }
};

bool holdsEveryWord(const MacBrowseItem& item, const QStringList& words)
{
    if (words.isEmpty())
        return true;
    // Built once for all the words. The comparison is case-sensitive and the words arrive lowered,
    // so it relies on the haystack being lower-case text.
    const QString haystack = item.haystack();
    return std::all_of(words.begin(), words.end(), [&](const QString& word) { return haystack.contains(word); });
}

// The map hands over its keys in ascending order and the stable sort keeps that order among equal
// counts: a 2, b 5, c 2 becomes b 5, a 2, c 2.
std::vector<std::pair<QString, int>> ranked(const std::map<QString, int>& counts)
{
    std::vector<std::pair<QString, int>> pairs(counts.begin(), counts.end());
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return pairs;
}

} // namespace

QString kindLabel(const QString& assetType) { return AssetKindDefinition::labelFor(assetType.toLower()); }

// Joins the thread's subject, the word Action and the kind's label, leaving out what the item
// lacks. A document from the thread "Budget" with a task id reads "Budget → Action → " and its
// label.
std::optional<QString> lineageText(const MacBrowseItem& item)
{
    if (item.kind() != MacSearchResult::Kind::document || !item.lineage)
        return std::nullopt;
    QStringList parts;
    if (item.lineage->threadSubject && !item.lineage->threadSubject->isEmpty())
        parts.append(*item.lineage->threadSubject);
    if (item.lineage->taskId || item.lineage->actionId)
        parts.append(QStringLiteral("Action"));
    // The label alone tells no origin, so without a subject or an action there is no lineage text.
    if (parts.isEmpty())
        return std::nullopt;
    parts.append(kindLabel(item.documentType.value_or(QString())));
    return parts.join(QStringLiteral(" → "));
}

QString launcherDetailText(const MacBrowseItem& item, MacSearchScope scope)
{
    // A document shows its lineage or its kind word and never its subtitle. Other items show the
    // kind word only in the all scope and only when they have no subtitle.
    if (item.kind() == MacSearchResult::Kind::document)
        return lineageText(item).value_or(item.kindWord());
    if (!item.subtitle.isEmpty())
        return item.subtitle;
    return scope == MacSearchScope::all ? item.kindWord() : QString();
}

QString launcherAccessibilityLabel(const MacBrowseItem& item)
{
    // Only an item that is not a document is announced as a plan, even if a document has a plan's
    // task id too.
    const bool plan = item.kind() != MacSearchResult::Kind::document && item.planTaskId;
    QStringList parts{plan ? QStringLiteral("Plan") : item.kindWord(), item.displayTitle()};
    if (const std::optional<QString> status = item.statusLabel())
        parts.append(*status);
    return parts.join(QStringLiteral(", "));
}

// On equal dates the smaller id comes first, the opposite of local_search::sortNewestFirst.
// ListOrderKeys and sortedMatches follow the same rule and have to change together with it.
bool precedes(const MacBrowseItem& a, const MacBrowseItem& b)
{
    if (a.date != b.date)
        return a.date > b.date;
    return a.id() < b.id();
}

// With a query, items that carry a status label go behind all those that carry none, whatever
// their dates. When just one of the two is marked, a precedes exactly if b is the marked one.
// Without a query the status plays no part.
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

namespace {

// A word with a lone surrogate has no UTF-8 form to look for: such a query scans the items' own
// haystacks, as does one without words where no index is kept, which needs none.
bool isValidText(const QStringList& words)
{
    return std::all_of(words.begin(), words.end(), [](const QString& word) { return QStringView(word).isValidUtf16(); });
}

std::vector<std::uint32_t> scanned(const std::vector<MacBrowseItem>& items, MacSearchScope scope,
                                   const QStringList& words)
{
    std::vector<std::uint32_t> found;
    // Walks the items from the front, so the positions come out ascending. Without words every
    // item of a known type in the scope is taken.
    for (std::uint32_t at = 0; at < items.size(); ++at) {
        const MacBrowseItem& item = items[at];
        if (item.hasKnownType() && inScope(item, scope) && holdsEveryWord(item, words))
            found.push_back(at);
    }
    return found;
}

// The positions, ascending, of the items that hold every word in the scope under the refinements.
std::vector<std::uint32_t> matchedPositions(const std::vector<MacBrowseItem>& items, const MacBrowseSearchIndex* index,
                                            MacSearchScope scope, const QStringList& words,
                                            const AppliedFilters& applied)
{
    std::vector<std::uint32_t> found;
    // No words count as valid, so an empty query also goes to the index where one is kept. Without
    // an index, a query with valid words builds one for this single search, and the scan serves
    // the rest.
    const bool valid = isValidText(words);
    if (index && valid)
        found = index->find(words, mac_search_scope::resultKind(scope));
    else if (words.isEmpty() || !valid)
        found = scanned(items, scope, words);
    else
        found = MacBrowseSearchIndex(items).find(words, mac_search_scope::resultKind(scope));
    if (applied.isEmpty())
        return found;
    // The positions still refer to the full item list, so dropping some leaves the others valid.
    std::erase_if(found, [&](std::uint32_t at) { return !applied.pass(items[at]); });
    return found;
}

bool isMarked(const MacBrowseItem& item, const QString& q)
{
    return !q.isEmpty() && item.statusLabel().has_value();
}

// The list order only picks the matched positions, marked ones after the others, without touching
// an item again.
std::vector<const MacBrowseItem*> inListOrder(const std::vector<MacBrowseItem>& items,
                                              const std::vector<std::uint32_t>& order,
                                              const std::vector<std::uint32_t>& found,
                                              const std::vector<bool>& marks)
{
    // The marks run parallel to the found positions, while this table is addressed by item
    // position. With 2 and 5 found and only the second marked, entry 2 becomes plain and entry 5
    // marked; an order that lists 5 before 2 still gives 2 first.
    enum : std::uint8_t { no, plain, marked };
    std::vector<std::uint8_t> matched(items.size(), no);
    bool anyMarked = false;
    for (std::size_t i = 0; i < found.size(); ++i) {
        matched[found[i]] = marks[i] ? marked : plain;
        anyMarked = anyMarked || marks[i];
    }
    std::vector<const MacBrowseItem*> listed;
    listed.reserve(found.size());
    // One walk over the order for each group, so both keep the list order within themselves. The
    // second walk is saved when nothing is marked.
    for (const std::uint8_t wanted : {plain, marked}) {
        if (wanted == marked && !anyMarked)
            continue;
        // The order has to hold each item position exactly once: a position past the end would
        // read outside the table, and a repeated one would list its item twice.
        for (const std::uint32_t at : order) {
            if (matched[at] == wanted)
                listed.push_back(&items[at]);
        }
    }
    return listed;
}

std::vector<const MacBrowseItem*> sortedMatches(const std::vector<MacBrowseItem>& items,
                                                const std::vector<std::uint32_t>& found,
                                                const std::vector<bool>& marks)
{
    // The status mark and the date are kept beside each match, so most comparisons read no item.
    struct Match {
        Timestamp date;
        const MacBrowseItem* item;
        bool marked;
    };
    std::vector<Match> matches;
    matches.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        matches.push_back({items[found[i]].date, &items[found[i]], marks[i]});
    // The same rule as precedes with a query. It has to stay the same, or a catalog with a ready
    // list order and one without would show different orders.
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.marked != b.marked)
            return b.marked;
        if (a.date != b.date)
            return a.date > b.date;
        return a.item->id() < b.item->id();
    });
    std::vector<const MacBrowseItem*> sorted;
    sorted.reserve(matches.size());
    for (const Match& match : matches)
        sorted.push_back(match.item);
    return sorted;
}

std::vector<const MacBrowseItem*> matchingIn(const std::vector<MacBrowseItem>& items,
                                             const MacBrowseSearchIndex* index,
                                             const std::vector<std::uint32_t>* order, MacSearchScope scope,
                                             const QString& query, const MacSearchFilters& filters, Timestamp now)
{
    const QString q = query.trimmed().toLower();
    const QStringList words = local_search::queryWords(q);
    const AppliedFilters applied(scope, filters, now);
    // Emails are not searched among these items, so the scope finds nothing here.
    if (scope == MacSearchScope::emails)
        return {};
    const std::vector<std::uint32_t> found = matchedPositions(items, index, scope, words, applied);
    // One entry for each found position, in the same order. They stay false without a query, which
    // leaves a pure date order.
    std::vector<bool> marks(found.size(), false);
    if (!q.isEmpty()) {
        for (std::size_t i = 0; i < found.size(); ++i)
            marks[i] = index ? index->isMarked(found[i]) : isMarked(items[found[i]], q);
    }
    return order ? inListOrder(items, *order, found, marks) : sortedMatches(items, found, marks);
}

// Null when the order does not cover the items, and matchingIn then sorts the matches itself. Only
// the sizes are compared, so whoever changes the items has to rebuild the order even if their
// number stays the same.
const std::vector<std::uint32_t>* orderOf(const MacBrowseCatalog& catalog)
{
    return catalog.listOrder.size() == catalog.items.size() ? &catalog.listOrder : nullptr;
}

// The same test by size for the index. Its positions and marks are taken as they are, so it too
// has to be rebuilt whenever the items change.
const MacBrowseSearchIndex* indexOf(const MacBrowseCatalog& catalog)
{
    return catalog.index.size() == catalog.items.size() ? &catalog.index : nullptr;
}

} // namespace

std::vector<const MacBrowseItem*> matching(const std::vector<MacBrowseItem>& items, MacSearchScope scope,
                                           const QString& query, const MacSearchFilters& filters, Timestamp now)
{
    return matchingIn(items, nullptr, nullptr, scope, query, filters, now);
}

std::vector<const MacBrowseItem*> matching(const MacBrowseCatalog& catalog, MacSearchScope scope, const QString& query,
                                           const MacSearchFilters& filters, Timestamp now)
{
    return matchingIn(catalog.items, indexOf(catalog), orderOf(catalog), scope, query, filters, now);
}

namespace {

// The first eight UTF-16 units of an id, zero-padded, as two numbers that order as the text
// does: two ids whose prefixes differ compare as their prefixes.
std::array<std::uint64_t, 2> idPrefix(const QString& id)
{
    std::array<std::uint64_t, 2> prefix{0, 0};
    // The earlier unit goes into the higher bits, so comparing the numbers compares the text from
    // the left. The id "ab" gives 0x0061006200000000 and 0; units five to eight fill the second
    // number.
    for (qsizetype i = 0; i < 8 && i < id.size(); ++i)
        prefix[size_t(i / 4)] |= std::uint64_t(id[i].unicode()) << (16 * (3 - i % 4));
    return prefix;
}

} // namespace

std::vector<std::uint32_t> listOrder(const std::vector<MacBrowseItem>& items)
{
    ListOrderKeys keys;
    keys.reserve(items.size());
    for (const MacBrowseItem& item : items)
        keys.add(item);
    // order consumes the keys, sorting them in place, and so can be called only on an object being
    // given up.
    return std::move(keys).order(items);
}

// The key's position is the number of keys before it, so the items have to be added one by one in
// their list order, none left out.
void ListOrderKeys::add(const MacBrowseItem& item)
{
    keys_.push_back({item.date, idPrefix(item.id()), std::uint32_t(keys_.size())});
}

// Joins keys made for a later stretch of the items. Their positions count from that stretch's own
// start and are shifted: with 100 keys here, position 3 there becomes 103. The stretches therefore
// have to be appended in item order.
void ListOrderKeys::append(const ListOrderKeys& other)
{
    const auto offset = std::uint32_t(keys_.size());
    keys_.reserve(keys_.size() + other.keys_.size());
    for (const Key& key : other.keys_)
        keys_.push_back({key.date, key.prefix, offset + key.at});
}

void ListOrderKeys::sortNewestFirst()
{
    // A radix sort of the dates, a byte at a time from the lowest: each pass is one stable scatter,
    // where sorting by comparison took some seventeen comparisons and moves per key. A date is
    // ranked as an unsigned number, flipped so that the newest comes first.
    constexpr int digits = 8;
    const auto rank = [](const Key& key) {
        // Flipping the sign bit makes signed counts order as unsigned ones, and the complement
        // turns that order round. A count of 1 gives 0x7ffffffffffffffe and a count of 0 gives
        // 0x7fffffffffffffff, so the later date has the smaller rank.
        return ~(std::uint64_t(key.date.time_since_epoch().count()) ^ (std::uint64_t(1) << 63));
    };
    // All eight tables are filled in one walk. Moving keys about does not change how often a byte
    // value occurs, so the counts stay right for the later passes.
    std::array<std::array<std::size_t, 256>, digits> counts{};
    for (const Key& key : keys_) {
        const std::uint64_t value = rank(key);
        for (int digit = 0; digit < digits; ++digit)
            ++counts[digit][(value >> (8 * digit)) & 0xff];
    }
    std::vector<Key> sorted(keys_.size());
    // With no keys at all every count equals the size of 0, so each pass is skipped.
    for (int digit = 0; digit < digits; ++digit) {
        std::array<std::size_t, 256>& starts = counts[digit];
        // A byte that every date shares moves nothing.
        if (std::find(starts.begin(), starts.end(), keys_.size()) != starts.end())
            continue;
        // Turns the counts into the first place of each byte value: 2, 0, 3 becomes 0, 2, 2.
        std::size_t start = 0;
        for (std::size_t& count : starts)
            start += std::exchange(count, start);
        // Keys are taken in their present order and each start moves on by one, so keys with the
        // same byte keep their order. The result of the lower bytes survives the higher passes
        // only because of this.
        for (const Key& key : keys_)
            sorted[starts[(rank(key) >> (8 * digit)) & 0xff]++] = key;
        // The member holds the latest order after each pass, so a skipped pass needs no copying
        // back.
        keys_.swap(sorted);
    }
}

std::vector<std::uint32_t> ListOrderKeys::order(const std::vector<MacBrowseItem>& items) &&
{
    // Has to come first: the loop below finds equal dates only as neighbours.
    sortNewestFirst();
    // Then each run of one date by id; equal items keep their given order by their positions,
    // which needs no stable sort.
    const auto byId = [&items](const Key& a, const Key& b) {
        // The prefixes settle most comparisons without touching an item; the full ids are read
        // only when the first eight units are equal.
        if (a.prefix[0] != b.prefix[0])
            return a.prefix[0] < b.prefix[0];
        if (a.prefix[1] != b.prefix[1])
            return a.prefix[1] < b.prefix[1];
        const QString& aId = items[a.at].id();
        const QString& bId = items[b.at].id();
        return aId != bId ? aId < bId : a.at < b.at;
    };
    for (auto run = keys_.begin(); run != keys_.end();) {
        // The search starts after the run's first key, so a run has at least one key and the loop
        // moves on each time.
        const auto end =
            std::find_if(run + 1, keys_.end(), [date = run->date](const Key& key) { return key.date != date; });
        std::sort(run, end, byId);
        run = end;
    }
    std::vector<std::uint32_t> order;
    order.reserve(keys_.size());
    for (const Key& key : keys_)
        order.push_back(key.at);
    return order;
}

std::vector<MacBrowseItem> firstOf(const std::vector<const MacBrowseItem*>& matches, std::size_t count)
{
    std::vector<MacBrowseItem> copied;
    copied.reserve(std::min(count, matches.size()));
    // A count beyond the number of matches gives all of them.
    for (std::size_t i = 0; i < matches.size() && i < count; ++i)
        copied.push_back(*matches[i]);
    return copied;
}

std::vector<MacBrowseItem> search(const std::vector<MacBrowseItem>& items, MacSearchScope scope, const QString& query,
                                  const MacSearchFilters& filters, Timestamp now)
{
    const std::vector<const MacBrowseItem*> found = matching(items, scope, query, filters, now);
    return firstOf(found, found.size());
}

// The base keeps its order and its own repeats. An extra item is added behind it only if its id is
// in neither the base nor the extras before it, so on a clash the base's version stays.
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

namespace {

std::vector<Group> groupsOf(const std::vector<const MacBrowseItem*>& matched,
                            const std::vector<MacBrowseItem>& serverMemories,
                            const std::vector<MacBrowseItem>& serverDesigns)
{
    std::vector<Group> result;
    for (MacSearchResult::Kind kind : mac_search_kind::all) {
        // Five of the kind at most: past five matches no server extra can show, so copying more
        // would change nothing.
        std::vector<MacBrowseItem> ofKind;
        for (const MacBrowseItem* item : matched) {
            if (ofKind.size() == groupLimit)
                break;
            if (item->kind() == kind)
                ofKind.push_back(*item);
        }
        // Server items go behind the local ones and fill only what is left of the five: three
        // local memories and four others from the server show three and two.
        if (kind == MacSearchResult::Kind::memory)
            ofKind = merge(ofKind, serverMemories);
        else if (kind == MacSearchResult::Kind::document)
            ofKind = merge(ofKind, serverDesigns);
        if (ofKind.size() > groupLimit)
            ofKind.erase(ofKind.begin() + groupLimit, ofKind.end());
        // A kind without items gets no group, and the groups follow the order of
        // mac_search_kind::all.
        if (!ofKind.empty())
            result.push_back({kind, std::move(ofKind)});
    }
    return result;
}

} // namespace

std::vector<Group> groups(const std::vector<MacBrowseItem>& items, const QString& query,
                          const std::vector<MacBrowseItem>& serverMemories,
                          const std::vector<MacBrowseItem>& serverDesigns, Timestamp now)
{
    // The query filters only the local items; the server's extras are taken as the caller hands
    // them over.
    return groupsOf(matching(items, MacSearchScope::all, query, MacSearchFilters::none(), now), serverMemories,
                    serverDesigns);
}

std::vector<Group> groups(const MacBrowseCatalog& catalog, const QString& query,
                          const std::vector<MacBrowseItem>& serverMemories,
                          const std::vector<MacBrowseItem>& serverDesigns, Timestamp now)
{
    return groupsOf(matching(catalog, MacSearchScope::all, query, MacSearchFilters::none(), now), serverMemories,
                    serverDesigns);
}

namespace {

std::vector<MacBrowseItem> recentsOf(const std::vector<const MacBrowseItem*>& sorted)
{
    std::vector<MacBrowseItem> picked;
    std::unordered_set<QString> taken;
    // The list comes newest first, so the first hit of a kind is its newest. Taking one of each
    // kind before filling up keeps a kind from being crowded out: with nine new documents and one
    // older memory, the memory and seven documents are shown.
    for (MacSearchResult::Kind kind : mac_search_kind::all) {
        const auto newest =
            std::find_if(sorted.begin(), sorted.end(), [&](const MacBrowseItem* item) { return item->kind() == kind; });
        if (newest != sorted.end()) {
            picked.push_back(**newest);
            taken.insert((*newest)->id());
        }
    }
    // The remaining places go to the newest items left, and the set of taken ids keeps an item
    // picked above from appearing twice.
    for (const MacBrowseItem* item : sorted) {
        if (picked.size() >= 8)
            break;
        if (taken.insert(item->id()).second)
            picked.push_back(*item);
    }
    if (picked.size() > 8)
        picked.erase(picked.begin() + 8, picked.end());
    // The picks were gathered by kind first, so they are put back into date order.
    std::sort(picked.begin(), picked.end(),
              [](const MacBrowseItem& a, const MacBrowseItem& b) { return precedes(a, b); });
    return picked;
}

} // namespace

std::vector<MacBrowseItem> recents(const std::vector<MacBrowseItem>& items, Timestamp now)
{
    // The empty query also keeps status labels from moving items back, so the newest of a kind is
    // found by date alone.
    return recentsOf(matching(items, MacSearchScope::all, QString(), MacSearchFilters::none(), now));
}

std::vector<MacBrowseItem> recents(const MacBrowseCatalog& catalog, Timestamp now)
{
    return recentsOf(matching(catalog, MacSearchScope::all, QString(), MacSearchFilters::none(), now));
}

std::vector<std::pair<QString, int>> workspaceCounts(const std::vector<MacBrowseItem>& items, MacSearchResult::Kind kind)
{
    std::map<QString, int> counts;
    for (const MacBrowseItem& item : items) {
        // Items outside a workspace are not counted, so the counts can add up to less than the
        // number of items of the kind.
        if (item.kind() == kind && item.workspaceId)
            ++counts[*item.workspaceId];
    }
    return ranked(counts);
}

std::vector<std::pair<QString, int>> documentTypeCounts(const std::vector<MacBrowseItem>& items)
{
    std::map<QString, int> counts;
    for (const MacBrowseItem& item : items) {
        if (item.kind() != MacSearchResult::Kind::document || !item.documentType)
            continue;
        // Lowered before counting, so spellings that differ only in case share one count. Types
        // outside the rich text kinds are left out.
        const QString type = item.documentType->toLower();
        if (richTextKinds().contains(type))
            ++counts[type];
    }
    return ranked(counts);
}

} // namespace keldra::mac_browse
