#pragma once

#include "threads/ThreadTrack.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace keldra {

// The scopes the home list narrows its Threads to; each tab keeps its own.
enum class MacThreadScope { all, action, other, resolved, archived };

// The Threads just before and after one Thread in the order the list shows.
struct MacThreadNeighbors {
    std::optional<QString> previous;
    std::optional<QString> next;

    bool operator==(const MacThreadNeighbors&) const = default;
};

namespace mac_thread_scope {

// Every scope, in menu order.
inline constexpr std::array allScopes{MacThreadScope::all, MacThreadScope::action, MacThreadScope::other,
                                      MacThreadScope::resolved, MacThreadScope::archived};

QString toRaw(MacThreadScope scope);
// Exact, case-sensitive match; any other text is no scope.
std::optional<MacThreadScope> fromRaw(const QString& raw);
// The scope's name in the scope menu and the home list.
QString title(MacThreadScope scope);

// The tracks the home list shows under the scope, in display order, as pointers into `threads`:
// for all, the action, other and resolved runs one after the other; archived Threads come from the
// archived list, so none here. `keep`, when given, narrows them further. Nothing is copied, so a
// caller that builds rows of its own copies each track once.
std::vector<const ThreadTrack*> tracks(MacThreadScope scope, const std::vector<ThreadTrack>& threads,
                                       const std::function<bool(const ThreadTrack&)>& keep = {});
std::vector<const ThreadTrack*> tracks(MacThreadScope, const std::vector<ThreadTrack>&&,
                                       const std::function<bool(const ThreadTrack&)>& = {}) = delete;

// The number of tracks in every scope; archived is always 0 here, the home list fills it in.
std::map<MacThreadScope, int> counts(const std::vector<ThreadTrack>& threads);

// The Threads around `id` in the scope's order (for archived, the archived ids as listed). A Thread
// outside the scope is looked up in the all order instead; one that is nowhere has no neighbours.
MacThreadNeighbors neighbors(MacThreadScope scope, const QString& id, const std::vector<ThreadTrack>& threads,
                             const std::vector<QString>& archivedIds);

} // namespace mac_thread_scope

} // namespace keldra
