#pragma once

#include "search/MacBrowseItem.h"
#include "search/MacSearchScope.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace keldra::mac_browse {

// The matched items of one kind, as the all scope lists them.
struct Group {
    MacSearchResult::Kind kind;
    std::vector<MacBrowseItem> items;

    bool operator==(const Group&) const = default;
};

// The display word of an asset type: the kind table's label, "Document" for a type it lacks.
QString kindLabel(const QString& assetType);
// "<thread subject> → Action → <kind label>" under a document from a thread or an action; none
// for other items.
std::optional<QString> lineageText(const MacBrowseItem& item);
// The second line of a launcher row: a document's lineage, else its type name; another item's
// subtitle, else its kind word in the all scope, where kinds mix. Empty for no second line.
QString launcherDetailText(const MacBrowseItem& item, MacSearchScope scope);
// What a launcher row says to a screen reader: the kind word ("Plan" for a plan's item that is no
// document), the title and the status mark when there is one, joined by ", ".
QString launcherAccessibilityLabel(const MacBrowseItem& item);

// The items that hold every word of the query in the scope under the scope's refinements, ordered
// by precedes(a, b, q), pointing into `items`: a keystroke copies only what the list shows.
std::vector<const MacBrowseItem*> matching(const std::vector<MacBrowseItem>& items, MacSearchScope scope,
                                           const QString& query, const MacSearchFilters& filters, Timestamp now);
// The same over a catalogue, in its list order when it has one.
std::vector<const MacBrowseItem*> matching(const MacBrowseCatalog& catalog, MacSearchScope scope, const QString& query,
                                           const MacSearchFilters& filters, Timestamp now);
// The positions of the items in precedes() order, equal items in their given order.
std::vector<std::uint32_t> listOrder(const std::vector<MacBrowseItem>& items);
// What listOrder() sorts by, taken from each item in turn: a loader takes an item's key as it reads
// the item, while its date and id are still in the cache.
class ListOrderKeys {
public:
    void reserve(std::size_t count) { keys_.reserve(count); }
    // The key of the item at the next position.
    void add(const MacBrowseItem& item);
    // The keys of the items that follow those added.
    void append(const ListOrderKeys& other);
    // listOrder() of the items the keys were taken from.
    std::vector<std::uint32_t> order(const std::vector<MacBrowseItem>& items) &&;

private:
    // The dates and id prefixes sit beside the positions, so only equal dates with equal
    // prefixes read the items' ids.
    struct Key {
        Timestamp date;
        std::array<std::uint64_t, 2> prefix;
        std::uint32_t at;
    };
    // Newest first, equal dates in the order added.
    void sortNewestFirst();

    std::vector<Key> keys_;
};
// The same, copied.
std::vector<MacBrowseItem> search(const std::vector<MacBrowseItem>& items, MacSearchScope scope, const QString& query,
                                  const MacSearchFilters& filters, Timestamp now);
// The all scope's groups: at most five items of each kind, the server's extras after the matches.
std::vector<Group> groups(const std::vector<MacBrowseItem>& items, const QString& query,
                          const std::vector<MacBrowseItem>& serverMemories,
                          const std::vector<MacBrowseItem>& serverDesigns, Timestamp now);
std::vector<Group> groups(const MacBrowseCatalog& catalog, const QString& query,
                          const std::vector<MacBrowseItem>& serverMemories,
                          const std::vector<MacBrowseItem>& serverDesigns, Timestamp now);
// What stands in the list when nothing is typed: the newest item of each kind, then the newest of
// any kind, eight at most.
std::vector<MacBrowseItem> recents(const std::vector<MacBrowseItem>& items, Timestamp now);
std::vector<MacBrowseItem> recents(const MacBrowseCatalog& catalog, Timestamp now);
// The first `count` of the matches, copied.
std::vector<MacBrowseItem> firstOf(const std::vector<const MacBrowseItem*>& matches, std::size_t count);
// The base items, then the extras whose id is not taken yet.
std::vector<MacBrowseItem> merge(const std::vector<MacBrowseItem>& base, const std::vector<MacBrowseItem>& extra);
// (workspace id, count) of the items of the kind, most items first, then by id.
std::vector<std::pair<QString, int>> workspaceCounts(const std::vector<MacBrowseItem>& items, MacSearchResult::Kind kind);
// (lower-cased type, count) of the documents of known types, ordered as workspaceCounts.
std::vector<std::pair<QString, int>> documentTypeCounts(const std::vector<MacBrowseItem>& items);
// With a query, items without a status mark come first; then the newer; then the smaller id.
bool precedes(const MacBrowseItem& a, const MacBrowseItem& b, const QString& normalizedQuery);
bool precedes(const MacBrowseItem& a, const MacBrowseItem& b);

} // namespace keldra::mac_browse
