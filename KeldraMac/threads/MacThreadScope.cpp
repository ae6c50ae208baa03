/*
 * Turns a flat list of tracks into what the home list shows: groups, filtered runs, counts and the
 * neighbours of one thread. One section order drives the groups and the combined listing, so
 * stepping from thread to thread follows the same sequence as the rows. Scopes and sections are
 * separate enums joined by two small mappings, and the archived scope has no section because its
 * threads arrive as a separate list of ids.
 */
#include "threads/MacThreadScope.h"

#include "threads/MacThreadGroup.h"

#include <algorithm>

namespace keldra {

namespace {

// Both groups() and the all scope of tracks() walk this array; a section left out of it would
// vanish from both, though counts() would still include its tracks in the total.
constexpr std::array sectionOrder{ThreadListSection::action, ThreadListSection::other, ThreadListSection::resolved};

// Empty for all and archived, which tracks() tells apart: all is handled before this is asked, so
// an empty result there means archived and gives no tracks.
std::optional<ThreadListSection> sectionOf(MacThreadScope scope)
{
    switch (scope) {
    case MacThreadScope::action:
        return ThreadListSection::action;
    case MacThreadScope::other:
        return ThreadListSection::other;
    case MacThreadScope::resolved:
        return ThreadListSection::resolved;
    case MacThreadScope::all:
    case MacThreadScope::archived:
        break;
    }
    return std::nullopt;
}

MacThreadScope scopeOf(ThreadListSection section)
{
    switch (section) {
    case ThreadListSection::action:
        return MacThreadScope::action;
    case ThreadListSection::other:
        return MacThreadScope::other;
    case ThreadListSection::resolved:
        return MacThreadScope::resolved;
    }
    return MacThreadScope::other;
}

// Stores addresses of the caller's elements, so the results hold only as long as that vector is
// neither changed nor destroyed.
void appendSection(std::vector<const ThreadTrack*>& result, const std::vector<ThreadTrack>& threads,
                   ThreadListSection section, const std::function<bool(const ThreadTrack&)>& keep)
{
    for (const ThreadTrack& track : threads) {
        // An empty filter has to be tested first, since calling an empty std::function throws.
        if (track.section == section && (!keep || keep(track)))
            result.push_back(&track);
    }
}

std::vector<QString> idsOf(const std::vector<const ThreadTrack*>& tracks)
{
    std::vector<QString> ids;
    ids.reserve(tracks.size());
    for (const ThreadTrack* track : tracks)
        ids.push_back(track->id);
    return ids;
}

} // namespace

// Makes one pass over the input per section, which keeps the input order inside each group.
// Sections in the order resolved, action, resolved give an action group of one and a resolved
// group of two, with no group for other.
std::vector<MacThreadGroup> MacThreadGroup::groups(const std::vector<ThreadTrack>& threads)
{
    std::vector<MacThreadGroup> result;
    for (const ThreadListSection section : sectionOrder) {
        MacThreadGroup group{section, {}};
        std::copy_if(threads.begin(), threads.end(), std::back_inserter(group.threads),
                     [section](const ThreadTrack& track) { return track.section == section; });
        if (!group.threads.empty())
            result.push_back(std::move(group));
    }
    return result;
}

namespace mac_thread_scope {

QString toRaw(MacThreadScope scope)
{
    switch (scope) {
    case MacThreadScope::all:
        return QStringLiteral("all");
    case MacThreadScope::action:
        return QStringLiteral("action");
    case MacThreadScope::other:
        return QStringLiteral("other");
    case MacThreadScope::resolved:
        return QStringLiteral("resolved");
    case MacThreadScope::archived:
        return QStringLiteral("archived");
    }
    return {};
}

std::optional<MacThreadScope> fromRaw(const QString& raw)
{
    // Matching against toRaw() keeps the two directions in agreement; a scope can be read back
    // only if it is listed in allScopes.
    for (const MacThreadScope scope : allScopes) {
        if (toRaw(scope) == raw)
            return scope;
    }
    return std::nullopt;
}

QString title(MacThreadScope scope)
{
    switch (scope) {
    case MacThreadScope::all:
        return QStringLiteral("All");
    case MacThreadScope::action:
        return QStringLiteral("Action owed");
    case MacThreadScope::other:
        return QStringLiteral("Unclear / other");
    case MacThreadScope::resolved:
        return QStringLiteral("Resolved");
    case MacThreadScope::archived:
        return QStringLiteral("Archived");
    }
    return {};
}

std::vector<const ThreadTrack*> tracks(MacThreadScope scope, const std::vector<ThreadTrack>& threads,
                                       const std::function<bool(const ThreadTrack&)>& keep)
{
    std::vector<const ThreadTrack*> result;
    if (scope == MacThreadScope::all) {
        result.reserve(threads.size());
        for (const ThreadListSection section : sectionOrder)
            appendSection(result, threads, section, keep);
    } else if (const auto section = sectionOf(scope)) {
        appendSection(result, threads, *section, keep);
    }
    return result;
}

// Two action tracks and one resolved give all 3, action 2, other 0, resolved 1 and archived 0.
std::map<MacThreadScope, int> counts(const std::vector<ThreadTrack>& threads)
{
    std::map<MacThreadScope, int> result;
    // Seeding every scope with zero lets callers look up any of them without handling a missing
    // key.
    for (const MacThreadScope scope : allScopes)
        result[scope] = 0;
    // The total is set directly because scopeOf() never returns all, so the loop below cannot add
    // to it.
    result[MacThreadScope::all] = int(threads.size());
    for (const ThreadTrack& track : threads)
        ++result[scopeOf(track.section)];
    return result;
}

// With the order a, b, c, asking for b gives a and c, while asking for a gives no previous and b
// as next.
MacThreadNeighbors neighbors(MacThreadScope scope, const QString& id, const std::vector<ThreadTrack>& threads,
                             const std::vector<QString>& archivedIds)
{
    std::vector<QString> order = scope == MacThreadScope::archived ? archivedIds : idsOf(tracks(scope, threads));
    auto position = std::find(order.begin(), order.end(), id);
    // The thread on screen may not belong to the chosen scope, for example after its section
    // changed. Both the order and the position are replaced together, since the iterator must
    // belong to the vector it is compared with below.
    if (position == order.end()) {
        order = idsOf(tracks(MacThreadScope::all, threads));
        position = std::find(order.begin(), order.end(), id);
    }
    if (position == order.end())
        return {};
    MacThreadNeighbors result;
    if (position != order.begin())
        result.previous = *std::prev(position);
    if (std::next(position) != order.end())
        result.next = *std::next(position);
    return result;
}

} // namespace mac_thread_scope

} // namespace keldra
