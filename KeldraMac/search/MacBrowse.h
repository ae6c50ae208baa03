#pragma once

#include "search/MacBrowseItem.h"
#include "search/MacSearchScope.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace keldra::mac_browse {

// The matched items of one kind, as the all scope lists them.
struct Group {
    MacSearchKind kind;
    std::vector<MacBrowseItem> items;

    bool operator==(const Group&) const = default;
};

// The display word of an asset type: the kind table's label, "Document" for a type it lacks.
QString kindLabel(const QString& assetType);
// "<thread subject> → Action → <kind label>" under a document from a thread or an action; none
// for other items.
std::optional<QString> lineageText(const MacBrowseItem& item);

// The items that hold every word of the query in the scope under the scope's refinements, ordered
// by precedes(a, b, q).
std::vector<MacBrowseItem> search(const std::vector<MacBrowseItem>& items, MacSearchScope scope, const QString& query,
                                  const MacSearchFilters& filters, Timestamp now);
// The all scope's groups: at most five items of each kind, the server's extras after the matches.
std::vector<Group> groups(const std::vector<MacBrowseItem>& items, const QString& query,
                          const std::vector<MacBrowseItem>& serverMemories,
                          const std::vector<MacBrowseItem>& serverDesigns, Timestamp now);
// What stands in the list when nothing is typed: the newest item of each kind, then the newest of
// any kind, eight at most.
std::vector<MacBrowseItem> recents(const std::vector<MacBrowseItem>& items, Timestamp now);
// The base items, then the extras whose id is not taken yet.
std::vector<MacBrowseItem> merge(const std::vector<MacBrowseItem>& base, const std::vector<MacBrowseItem>& extra);
// (workspace id, count) of the items of the kind, most items first, then by id.
std::vector<std::pair<QString, int>> workspaceCounts(const std::vector<MacBrowseItem>& items, MacSearchKind kind);
// (lower-cased type, count) of the documents of known types, ordered as workspaceCounts.
std::vector<std::pair<QString, int>> documentTypeCounts(const std::vector<MacBrowseItem>& items);
// With a query, items without a status mark come first; then the newer; then the smaller id.
bool precedes(const MacBrowseItem& a, const MacBrowseItem& b, const QString& normalizedQuery);
bool precedes(const MacBrowseItem& a, const MacBrowseItem& b);

} // namespace keldra::mac_browse
