#pragma once

#include "search/MacSearchResult.h"

#include <QString>

#include <array>
#include <optional>
#include <set>

namespace keldra {

// What a search is restricted to, in the order of the launcher's scope bar.
enum class MacSearchScope { all, threads, memories, chats, tasks, documents, emails, people };

// One refinement of MacSearchFilters; a scope offers some of them.
enum class MacBrowseFilterKind { documentType, fromAction, recency, workspace, favorites, hasOutput };

enum class MacRecencyWindow { any, week, month };

namespace mac_search_scope {

inline constexpr std::array<MacSearchScope, 8> all{MacSearchScope::all,      MacSearchScope::threads,
                                                   MacSearchScope::memories, MacSearchScope::chats,
                                                   MacSearchScope::tasks,    MacSearchScope::documents,
                                                   MacSearchScope::emails,   MacSearchScope::people};

QString rawValue(MacSearchScope scope);
// Exactly the eight raw values, letter case included.
std::optional<MacSearchScope> fromRaw(const QString& raw);
// The one item kind the scope admits; none for all (every kind) and emails (no catalogue item).
std::optional<MacSearchResult::Kind> resultKind(MacSearchScope scope);
bool includesEmail(MacSearchScope scope);
// The tooltip of the scope's button at a place of the bar counted from 0: "Show only threads (Ctrl+2)";
// places above 8 have no key.
QString helpText(MacSearchScope scope, int position);
// The refinements a search in the scope applies; a set one the scope does not offer has no effect.
const std::set<MacBrowseFilterKind>& filterKinds(MacSearchScope scope);

} // namespace mac_search_scope

namespace mac_recency_window {

QString rawValue(MacRecencyWindow window);
std::optional<MacRecencyWindow> fromRaw(const QString& raw);
// The window's length in seconds; 0 for any (no limit).
qint64 seconds(MacRecencyWindow window);

} // namespace mac_recency_window

// The refinements of the scoped searches; a new search starts with none set.
struct MacSearchFilters {
    std::optional<QString> documentType;
    bool fromAction = false;
    MacRecencyWindow recency = MacRecencyWindow::any;
    std::optional<QString> workspaceId;
    bool favoritesOnly = false;
    bool hasOutput = false;

    static MacSearchFilters none() { return {}; }
    bool operator==(const MacSearchFilters&) const = default;
};

} // namespace keldra
