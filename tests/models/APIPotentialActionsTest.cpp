/*
 * Compares whole decoded records with expected ones to pin down what a bad member costs. A list or
 * flag that is absent, null or mistyped takes its empty default, and one undecodable element
 * empties the list it is in while the other list is kept. A top-level value that is not an object
 * makes the decode fail. The reply to taking an action is strict instead: without a string taskId
 * there is no result.
 */
#include "RecordDecoding.h"

#include "api/models/APIPotentialActions.h"
#include "api/models/MemoryReplies.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Item = APIPotentialActions::Item;
using Suggestion = APIPotentialActions::ThreadSuggestion;
using Action = APIPotentialActions::ThreadAction;

TEST(APIPotentialActionsTest, DecodesItemsAndThreadSuggestions)
{
    const auto actions = decodeRecord<APIPotentialActions>(R"({
        "items":[{"index":0,"text":"Draft the slides","taskId":"t1","draftAssetId":"a1"},{"index":3,"text":" Book a room "}],
        "threads":[{"threadId":"th1","subject":"Planning","section":"action",
                    "action":{"id":"ra1","title":"Send the agenda","taskId":"t2","draftAssetId":"a2"}},
                   {"threadId":"th2","subject":"Hiring","section":"other","action":null}],
        "threadsBuilt":true})");
    // The second item names no taskId or draftAssetId, so both stay unset; its text keeps the
    // surrounding spaces, and the null action becomes nullopt.
    const APIPotentialActions expected{
        {Item{0, "Draft the slides", QStringLiteral("t1"), QStringLiteral("a1")}, Item{3, " Book a room ", {}, {}}},
        {Suggestion{"th1", "Planning", "action", Action{"ra1", "Send the agenda", QStringLiteral("t2"), QStringLiteral("a2")}},
            Suggestion{"th2", "Hiring", "other", std::nullopt}},
        true};
    EXPECT_EQ(actions, expected);
}

TEST(APIPotentialActionsTest, AnUnreadableMemberIsEmptyAndOnlyANonObjectFails)
{
    // Expected where the item is complete but the thread beside it lacks its subject.
    const APIPotentialActions items{{Item{1, "Call Dana", {}, {}}}, {}, false};
    // nullopt stands for a failed decode, which is not the same as a record whose members are
    // empty.
    const std::vector<std::pair<const char*, std::optional<APIPotentialActions>>> cases{
        {"{}", APIPotentialActions{}},
        {R"({"items":null,"threads":null,"threadsBuilt":null})", APIPotentialActions{}},
        {R"({"items":{"index":1},"threads":"none","threadsBuilt":"yes"})", APIPotentialActions{}},
        // One element that does not decode empties its whole list, never the other.
        {R"({"items":[{"index":1,"text":"Call Dana"}],"threads":[{"threadId":"th1","section":"action"}]})", items},
        {R"({"items":[{"index":1,"text":"Call Dana"},{"text":"no index"}]})", APIPotentialActions{}},
        {R"({"threads":[{"threadId":"th1","subject":"S","section":"s","action":{"id":"ra1"}}]})", APIPotentialActions{}},
        {"[]", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(tryDecodeRecord<APIPotentialActions>(text), expected) << text;
}

TEST(APIPotentialActionsTest, ATakeReplyNeedsItsTaskId)
{
    EXPECT_EQ(decodeRecord<TakenPotentialAction>(R"({"taskId":"task-1"})").taskId, "task-1");
    for (const char* text : {"{}", R"({"taskId":null})", R"({"taskId":7})"})
        EXPECT_FALSE(tryDecodeRecord<TakenPotentialAction>(text)) << text;
}

} // namespace
