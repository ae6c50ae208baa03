/*
 * Checks how ThreadActionLists::make sorts a thread's actions into three places: one leading
 * suggestion, the rest, and the user's own actions. Suggested and alternative actions feed the
 * first two, while the own actions come from the server's reply, less a set of hidden ids.
 */
#include "threads/ThreadActionLists.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

APIRecommendedAction recommended(const char* id)
{
    APIRecommendedAction action;
    action.id = QString::fromUtf8(id);
    return action;
}

// Flattens first and rest into one order; empty lists give an empty vector.
std::vector<QString> ids(const ThreadActionLists& lists)
{
    std::vector<QString> result;
    if (lists.first)
        result.push_back(lists.first->id);
    for (const APIRecommendedAction& action : lists.rest)
        result.push_back(action.id);
    return result;
}

TEST(ThreadActionListsTest, SuggestionsLeadAndAlternativesFollow)
{
    struct Case {
        const char* name;
        std::vector<const char*> suggested;
        std::vector<const char*> alternative;
        std::vector<QString> expected; // the first, then the rest
    };
    // With two suggestions, s1 becomes first and rest holds s2, a1, a2, a3. With none, the first
    // alternative moves up, so a1 alone leaves rest empty.
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"one alternative fills the suggested card", {}, {"a1"}, {"a1"}},
        {"only alternatives", {}, {"a1", "a2", "a3"}, {"a1", "a2", "a3"}},
        {"two suggestions and three alternatives", {"s1", "s2"}, {"a1", "a2", "a3"}, {"s1", "s2", "a1", "a2", "a3"}},
    };
    for (const Case& c : cases) {
        std::vector<APIRecommendedAction> suggested, alternative;
        for (const char* id : c.suggested)
            suggested.push_back(recommended(id));
        for (const char* id : c.alternative)
            alternative.push_back(recommended(id));
        const ThreadActionLists lists = ThreadActionLists::make(suggested, alternative, std::nullopt, {});
        EXPECT_EQ(ids(lists), c.expected) << c.name;
        // Checked separately because ids() gives the same result whether a1 is in first or in
        // rest.
        EXPECT_EQ(lists.first.has_value(), !c.expected.empty()) << c.name;
        // No reply was passed, so there are no own actions.
        EXPECT_TRUE(lists.own.empty()) << c.name;
    }
}

TEST(ThreadActionListsTest, OwnActionsKeepTheServerOrderLessTheHiddenOnes)
{
    ThreadDetailResponse reply;
    // Deliberately unsorted, so that sorting by id would show: hiding t1 must leave t3 before t2.
    for (const char* id : {"t3", "t1", "t2"}) {
        APIThreadAction action;
        action.taskId = QString::fromUtf8(id);
        reply.actions.push_back(action);
    }
    const ThreadActionLists lists = ThreadActionLists::make({}, {}, reply, {QStringLiteral("t1")});
    // Stops the test here if the size is wrong, before the elements are indexed.
    ASSERT_EQ(lists.own.size(), 2u);
    EXPECT_EQ(lists.own[0].taskId, "t3");
    EXPECT_EQ(lists.own[1].taskId, "t2");
}

} // namespace
} // namespace keldra::test
