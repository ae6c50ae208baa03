// A memory's potential actions: what the model shows, and taking an item or opening a Thread's
// suggestion against the stand-in.

#include "actions/PotentialActionTaking.h"
#include "actions/PotentialActionsModel.h"

#include "api/APIClient.h"
#include "core/Detached.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;
using Item = APIPotentialActions::Item;
using Suggestion = APIPotentialActions::ThreadSuggestion;

Item item(qint64 index, const char* text, std::optional<QString> taskId = std::nullopt)
{
    return {index, QString::fromUtf8(text), std::move(taskId), std::nullopt};
}

// Without an action id the suggestion carries no action and so no task id either; a task id passed
// in is then ignored.
Suggestion suggestion(const char* threadId, std::optional<const char*> actionId, std::optional<QString> taskId = {})
{
    Suggestion made{QString::fromUtf8(threadId), QStringLiteral("Subject"), QStringLiteral("action"), std::nullopt};
    if (actionId)
        made.action = APIPotentialActions::ThreadAction{QString::fromUtf8(*actionId), QStringLiteral("Title"),
                                                        std::move(taskId), std::nullopt};
    return made;
}

TEST(PotentialActionsModelTest, ShowsTheLoadedListOrElseTheSummarysItems)
{
    PotentialActionsModel model(QStringLiteral("mem-1"));
    // An item keeps its position in the unfiltered list: the blank text at 1 is dropped and Book a
    // room stays 2. The index goes into the request path when an item is taken, so renumbering
    // would take another item.
    model.setFallbackItems([] {
        return std::vector<QString>{QStringLiteral("Send the agenda"), QStringLiteral("  "), QStringLiteral(" Book a room\n")};
    });
    EXPECT_EQ(model.items(), (std::vector<Item>{item(0, "Send the agenda"), item(2, "Book a room")}));
    EXPECT_TRUE(model.rows().empty());

    int loadedChanges = 0;
    QObject::connect(&model, &PotentialActionsModel::loadedChanged, [&] { ++loadedChanges; });
    // The first load counts as a change even with an empty list, since nothing was loaded before;
    // the equal second load must not emit.
    model.setLoaded(APIPotentialActions{});
    EXPECT_TRUE(model.items().empty()) << "a loaded list wins even when empty";
    model.setLoaded(APIPotentialActions{});
    EXPECT_EQ(loadedChanges, 1) << "an equal list is no change";

    // Loaded texts are shown as they came, outer blanks included, whereas the fallback texts are
    // trimmed. A blank item and a suggestion without an action are left out.
    model.setLoaded(APIPotentialActions{{item(0, "   "), item(1, " kept as sent ")},
                                        {suggestion("t1", "a1"), suggestion("t2", std::nullopt)},
                                        true});
    EXPECT_EQ(model.items(), std::vector<Item>{item(1, " kept as sent ")});
    EXPECT_EQ(model.rows(), std::vector<Suggestion>{suggestion("t1", "a1")});

    // Keys are compared whole: with item:12 pending, item 1 is not, although item:1 is a prefix of
    // it. There is one key at a time, so the thread key set next replaces the item's.
    model.setPendingKey(QStringLiteral("item:12"));
    EXPECT_TRUE(model.isPending(item(12, "x")));
    EXPECT_FALSE(model.isPending(item(1, "x")));
    model.setPendingKey(QStringLiteral("thread:t1"));
    EXPECT_TRUE(model.isPending(suggestion("t1", "a1")));
    EXPECT_FALSE(model.isPending(item(12, "x")));
}

// GoogleTest makes a fresh fixture for each test, so recorded requests and taken items do not
// carry over. take and open run the coroutine to its end before returning, so the checks after
// them see the model's final state.
class PotentialActionTakingTest : public ::testing::Test {
protected:
    // Requests with other methods are filtered out, so the counts in the tests speak of takes and
    // opens.
    std::vector<devserver::RecordedRequest> posts()
    {
        std::vector<devserver::RecordedRequest> sent;
        for (const auto& request : backend.server().requests())
            if (request.method == "POST")
                sent.push_back(request);
        return sent;
    }

    std::optional<QString> take(const Item& taken)
    {
        return runTask(takePotentialAction(taken, backend.sharedClient(), actions));
    }

    std::optional<QString> open(const Suggestion& opened)
    {
        return runTask(openThreadSuggestion(opened, backend.sharedClient(), actions));
    }

    test::TestBackend backend;
    std::shared_ptr<PotentialActionsModel> actions = std::make_shared<PotentialActionsModel>(QStringLiteral("mem-demo-1"));
};

TEST_F(PotentialActionTakingTest, ATaskAlreadyKnownOpensWithoutARequest)
{
    // Set first to show that an answer needing no request leaves an earlier message standing.
    actions->setErrorMessage(QStringLiteral("Earlier failure"));
    EXPECT_EQ(take(item(5, "Made already", QStringLiteral("task-x"))), QStringLiteral("task-x"));
    EXPECT_EQ(open(suggestion("thr-demo-1", "ra-demo-2", QStringLiteral("task-y"))), QStringLiteral("task-y"));
    EXPECT_EQ(open(suggestion("thr-demo-3", std::nullopt)), std::nullopt);
    EXPECT_TRUE(posts().empty());
    EXPECT_EQ(actions->errorMessage(), QStringLiteral("Earlier failure"));

    // This item has no task id, so the take goes to the server. The id that comes back is stored
    // under index 1, which is what answers the second take below.
    const std::optional<QString> first = take(item(1, "Send Dana the agenda"));
    ASSERT_TRUE(first);
    EXPECT_EQ(actions->takenHere(), (std::map<qint64, QString>{{1, *first}}));
    EXPECT_FALSE(actions->errorMessage());
    EXPECT_FALSE(actions->pendingKey());
    EXPECT_EQ(take(item(1, "Send Dana the agenda")), first);
    ASSERT_EQ(posts().size(), 1u) << "taken here before: no second request";
    EXPECT_EQ(posts()[0].path, "/api/private/mobile/memories/mem-demo-1/potential-actions/1/take");
    EXPECT_EQ(posts()[0].body, "{}");

    // The same suggestion as above but without a task id, so this time the answer has to come from
    // the server.
    EXPECT_EQ(open(suggestion("thr-demo-1", "ra-demo-2")), QStringLiteral("task-demo-2"));
    EXPECT_TRUE(actions->takenHere().size() == 1) << "an opened suggestion is not an item taken";
}

TEST_F(PotentialActionTakingTest, OneTakeAtATime)
{
    // The delayed reply keeps the first take pending while the two later calls are made.
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("POST", "/api/private/mobile/memories/mem-demo-1/potential-actions/0/take", slow);
    std::optional<QString> first;
    bool ended = false;
    // A QCoro task starts at once and runs to its first suspension, so the pending key is already
    // set when detach returns. The lambda writes to locals by reference, so the test has to wait
    // for ended before it leaves.
    detach([&]() -> QCoro::Task<void> {
        auto taking = takePotentialAction(item(0, "Draft the budget slides"), backend.sharedClient(), actions);
        first = co_await std::move(taking);
        ended = true;
    }, QStringLiteral("test"));
    EXPECT_EQ(actions->pendingKey(), QStringLiteral("item:0"));
    // Refused although it is another item, and so is the suggestion after it: takes and opens
    // share one pending key. The single request counted at the end shows that neither was queued.
    EXPECT_EQ(take(item(2, "Book a room for Thursday")), std::nullopt);
    EXPECT_EQ(open(suggestion("thr-demo-1", "ra-demo-2")), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_FALSE(actions->pendingKey());
    EXPECT_EQ(posts().size(), 1u);
}

TEST_F(PotentialActionTakingTest, AFailedTakeLeavesOneSentence)
{
    const std::string threadPath = "/api/private/mobile/threads/thr-demo-1/recommended-actions/ra-demo-2/open";
    const std::string itemPath = "/api/private/mobile/memories/mem-demo-1/potential-actions/2/take";
    struct Case {
        const char* name;
        bool thread;
        std::optional<devserver::Fault> fault;
        const char* sentence;
    };
    // A 409 is read differently by the two calls: a suggestion gets a fixed sentence, an item gets
    // the server's message, or a general one where the body, here a byte that is not valid UTF-8,
    // gives none. A 200 with an unexpected body counts as a failure too.
    const Case cases[] = {
        {"a suggestion gone meanwhile", true, test::scriptedReply(409, R"({"message":"Conflict"})"),
         "That suggestion is no longer available."},
        {"an item conflict says the server's words", false, test::scriptedReply(409, R"({"message":"Taken"})"), "Taken"},
        // A body that is no text carries no words.
        {"an item conflict without words", false, test::scriptedReply(409, "\xff"), "Something went wrong. Please try again."},
        {"an unreadable reply", true, test::scriptedReply(200, R"({"id":"x"})"),
         "Received an unexpected response. Please try again."},
        {"not sent at all", true, std::nullopt, "Couldn't open that suggestion. Try again."},
    };
    // The rows share one model, so each sentence has to replace the one before, and a pending key
    // left behind would have the next call refused.
    for (const Case& c : cases) {
        std::optional<QString> opened;
        if (c.fault)
            backend.server().failNext("POST", c.thread ? threadPath : itemPath, *c.fault);
        if (c.thread)
            // An id no request path can carry fails before anything is sent.
            opened = open(suggestion(c.fault ? "thr-demo-1" : "..", "ra-demo-2"));
        else
            opened = take(item(2, "Book a room for Thursday"));
        EXPECT_EQ(opened, std::nullopt) << c.name;
        EXPECT_EQ(actions->errorMessage(), QString::fromUtf8(c.sentence)) << c.name;
        EXPECT_FALSE(actions->pendingKey()) << c.name;
    }

    // The stand-in's own answers: an item it no longer has, a suggestion acted on elsewhere.
    EXPECT_EQ(take(item(9, "Gone")), std::nullopt);
    EXPECT_EQ(actions->errorMessage(), QStringLiteral("That action is no longer available."));
    EXPECT_EQ(open(suggestion("thr-demo-2", "ra-demo-gone")), std::nullopt);
    EXPECT_EQ(actions->errorMessage(), QStringLiteral("That suggestion is no longer available."));
    // A failed take is not recorded, so taking the item again is not answered from here.
    EXPECT_TRUE(actions->takenHere().empty());

    // A memory id no request path can carry: the item's own sentence for an error of no kind.
    actions = std::make_shared<PotentialActionsModel>(QStringLiteral(".."));
    EXPECT_EQ(take(item(2, "Book a room for Thursday")), std::nullopt);
    EXPECT_EQ(actions->errorMessage(), QStringLiteral("Couldn't start that action. Try again."));
    EXPECT_FALSE(actions->pendingKey());
}

// A take whose request is cancelled (its owner went away) says nothing and frees the next take.
TEST_F(PotentialActionTakingTest, ACancelledTakeLeavesNoSentence)
{
    for (const bool thread : {false, true}) {
        SCOPED_TRACE(thread);
        devserver::Fault slow;
        slow.delay = std::chrono::milliseconds(300);
        backend.server().failNext("POST",
                                  thread ? "/api/private/mobile/threads/thr-demo-1/recommended-actions/ra-demo-2/open"
                                         : "/api/private/mobile/memories/mem-demo-1/potential-actions/0/take",
                                  slow);
        actions->setErrorMessage(QStringLiteral("Earlier failure"));
        // The client is tied to this object, so destroying it while the reply is still delayed
        // cancels the request in flight.
        auto owner = std::make_unique<QObject>();
        auto client = std::make_shared<APIClient>(backend.sharedClient()->ownedBy(owner.get()));
        // Starts with a value, so that nullopt later proves the coroutine got past its await and
        // wrote the result.
        std::optional<QString> result = QStringLiteral("unset");
        bool ended = false;
        detach([&]() -> QCoro::Task<void> {
            std::optional<QString> taskId;
            if (thread) {
                auto opening = openThreadSuggestion(suggestion("thr-demo-1", "ra-demo-2"), client, actions);
                taskId = co_await std::move(opening);
            } else {
                auto taking = takePotentialAction(item(0, "Draft the budget slides"), client, actions);
                taskId = co_await std::move(taking);
            }
            result = taskId;
            ended = true;
        }, QStringLiteral("test"));
        // Stops the test if the call did not start, as there would then be no request to cancel.
        ASSERT_TRUE(actions->pendingKey());
        EXPECT_FALSE(actions->errorMessage()) << "cleared as the request starts";
        owner.reset();
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_EQ(result, std::nullopt);
        EXPECT_FALSE(actions->errorMessage());
        // The second pass relies on this: it reuses the model, and a leftover key would have its
        // call refused.
        EXPECT_FALSE(actions->pendingKey());
    }
    EXPECT_TRUE(actions->takenHere().empty());
}

} // namespace
} // namespace keldra
