/*
 * Checks how threads are grouped by section, filtered and counted by scope, and stepped through
 * with previous and next. One mixed list, deliberately not in section order, feeds most cases, and
 * the helpers reduce tracks and groups to ids so that expected results can be written as short
 * lists. The order action, other, resolved, with input order kept inside a section, underlies the
 * groups, the "all" scope and the neighbours alike.
 */
#include "threads/MacThreadGroup.h"
#include "threads/MacThreadScope.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

using Section = ThreadListSection;

// Only the id and the section are set, as the expectations here are stated in nothing else.
ThreadTrack track(const QString& id, Section section)
{
    ThreadTrack result;
    result.id = id;
    result.section = section;
    return result;
}

// In input order: resolved R1, action A1, other O1, action A2.
const std::vector<ThreadTrack> mixed{track("R1", Section::resolved), track("A1", Section::action),
                                     track("O1", Section::other), track("A2", Section::action)};

std::vector<QString> ids(const std::vector<ThreadTrack>& tracks)
{
    std::vector<QString> result;
    for (const ThreadTrack& t : tracks)
        result.push_back(t.id);
    return result;
}

// The same for a list of pointers, each of which must be non-null. The overload is picked by what
// the tested function returns.
std::vector<QString> ids(const std::vector<const ThreadTrack*>& tracks)
{
    std::vector<QString> result;
    for (const ThreadTrack* t : tracks)
        result.push_back(t->id);
    return result;
}

// Pairs of strings can be compared and printed by the test library. A group without threads would
// still appear as a pair with an empty list, so it could not slip through unnoticed.
std::vector<std::pair<QString, std::vector<QString>>> shape(const std::vector<MacThreadGroup>& groups)
{
    std::vector<std::pair<QString, std::vector<QString>>> result;
    for (const MacThreadGroup& group : groups)
        result.emplace_back(group.id(), ids(group.threads));
    return result;
}

} // namespace

// A section with no tracks yields no group at all: two resolved tracks give one group, not three.
// In the mixed list A1 stays before A2 although R1 and O1 stand around them.
TEST(MacThreadScopeTest, GroupsFollowTheSectionOrderAndKeepTheInputOrderWithin)
{
    using Shape = std::vector<std::pair<QString, std::vector<QString>>>;
    const struct {
        const char* name;
        std::vector<ThreadTrack> input;
        Shape groups;
    } cases[] = {
        {"empty", {}, {}},
        {"only resolved", {track("R1", Section::resolved), track("R2", Section::resolved)}, {{"resolved", {"R1", "R2"}}}},
        {"mixed", mixed, {{"action", {"A1", "A2"}}, {"other", {"O1"}}, {"resolved", {"R1"}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(MacThreadGroup::groups(c.input)), c.groups) << c.name;
}

TEST(MacThreadScopeTest, TracksAndCountsPerScope)
{
    using S = MacThreadScope;
    // "All" comes back in section order, not input order: R1 is first in the input and last here.
    // Archived is empty because this list holds no archived threads.
    const std::map<S, std::vector<QString>> expected{
        {S::all, {"A1", "A2", "O1", "R1"}}, {S::action, {"A1", "A2"}}, {S::other, {"O1"}},
        {S::resolved, {"R1"}},              {S::archived, {}},
    };
    const std::vector<ThreadTrack> none;
    for (const auto& [scope, tracks] : expected) {
        EXPECT_EQ(ids(mac_thread_scope::tracks(scope, mixed)), tracks) << mac_thread_scope::toRaw(scope).toStdString();
        EXPECT_TRUE(mac_thread_scope::tracks(scope, none).empty());
    }
    // Maps are equal only if their keys are too, so each scope must have an entry even when its
    // count is 0. For the mixed list 2 + 1 + 1 gives the 4 of "all".
    EXPECT_EQ(mac_thread_scope::counts(mixed),
              (std::map<S, int>{{S::all, 4}, {S::action, 2}, {S::other, 1}, {S::resolved, 1}, {S::archived, 0}}));
    EXPECT_EQ(mac_thread_scope::counts({}),
              (std::map<S, int>{{S::all, 0}, {S::action, 0}, {S::other, 0}, {S::resolved, 0}, {S::archived, 0}}));
}

// The id is first looked for in the scope's own list, then in the all order, A1 A2 O1 R1. For O1
// under action the second step answers with A2 and R1. Neither list wraps round at its ends, and
// an id found in neither has no neighbours.
TEST(MacThreadScopeTest, NeighboursFollowTheScopeAndFallBackToTheAllOrder)
{
    using S = MacThreadScope;
    // Archived ids are passed in beside the tracks, since the tracks do not contain them.
    const std::vector<QString> archived{"X", "Y", "Z"};
    const std::optional<QString> none;
    const struct {
        S scope;
        QString id;
        std::optional<QString> previous;
        std::optional<QString> next;
    } cases[] = {
        {S::action, "A2", "A1", none},   // last of its scope, though O1 follows in the all order
        {S::action, "A1", none, "A2"},
        {S::action, "O1", "A2", "R1"},   // outside the scope: taken from the all order
        {S::all, "A1", none, "A2"},
        {S::all, "R1", "O1", none},
        {S::resolved, "R1", none, none},
        {S::archived, "Y", "X", "Z"},
        {S::archived, "X", none, "Y"},
        {S::archived, "A1", none, "A2"}, // not archived: the all order
        {S::all, "missing", none, none},
        {S::archived, "missing", none, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mac_thread_scope::neighbors(c.scope, c.id, mixed, archived),
                  (MacThreadNeighbors{c.previous, c.next}))
            << mac_thread_scope::toRaw(c.scope).toStdString() << " " << c.id.toStdString();
    }
}

// Each scope survives the way to its raw text and back. The match is case sensitive, and text that
// names no scope gives nullopt, so the caller has to choose its own default.
TEST(MacThreadScopeTest, RawValuesMatchExactly)
{
    for (const MacThreadScope scope : mac_thread_scope::allScopes)
        EXPECT_EQ(mac_thread_scope::fromRaw(mac_thread_scope::toRaw(scope)), scope);
    EXPECT_EQ(mac_thread_scope::fromRaw("Archived"), std::nullopt);
    EXPECT_EQ(mac_thread_scope::fromRaw(""), std::nullopt);
}
