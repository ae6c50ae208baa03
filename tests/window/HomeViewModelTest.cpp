/*
 * Checks when the home model sends its bootstrap request, and what it keeps after success,
 * failure, cancellation or its own destruction. Each test works on a model over the fixture's
 * backend, runs load() as a coroutine and then compares the recorded requests with the model's
 * state. The last test needs no backend and checks how recent items are deduplicated.
 */
#include "support/RunDetached.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include "home/HomeViewModel.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// The home model over the stand-in backend, counting the bootstrap requests it sends.
class HomeViewModelTest : public ::testing::Test {
protected:
    std::unique_ptr<HomeViewModel> makeModel()
    {
        auto made = std::make_unique<HomeViewModel>();
        // The backend owns the client, so the shared pointer gets a deleter that does nothing. The
        // model must therefore go before the backend, which holds here because the tests keep
        // their models as locals.
        made->setApiClient(std::shared_ptr<APIClient>(&backend.client(), [](APIClient*) {}));
        return made;
    }

    size_t bootstraps() { return backend.server().requests("GET", "/api/private/mobile/bootstrap").size(); }

    // Starts the loads in order without waiting in between, then waits for all of them.
    static void runTogether(HomeViewModel& model, const std::vector<bool>& forces)
    {
        // A QCoro task runs from the call up to its first suspension, so all loads have begun
        // before the first is awaited. Awaiting each inside the first loop would make them follow
        // one another, and nothing would be shared.
        std::vector<QCoro::Task<void>> loads;
        for (const bool force : forces)
            loads.push_back(model.load(force));
        for (QCoro::Task<void>& load : loads)
            runTask(std::move(load));
    }

    TestBackend backend;
};

TEST_F(HomeViewModelTest, ConcurrentLoadsShareRequestsAndOnlyForcedOnesReload)
{
    // The loads in "before" run to their end and are not counted; "requests" is what those in
    // "together" may send. For {false, true} on a new model that is 2: one for the unforced load
    // and one for the forced load that supersedes it.
    struct Case {
        const char* name;
        std::vector<bool> before;
        std::vector<bool> together;
        size_t requests;
    };
    const Case cases[] = {
        {"two unforced loads share one request", {}, {false, false}, 1},
        {"an unforced load after a load sends none", {false}, {false}, 0},
        {"a forced load after a load sends one", {false}, {true}, 1},
        {"a forced load supersedes a running unforced one and follows it", {}, {false, true}, 2},
        {"a forced load joins a running forced one", {false}, {true, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, as one that has loaded before would send nothing for an
        // unforced load.
        std::unique_ptr<HomeViewModel> model = makeModel();
        runTogether(*model, c.before);
        backend.server().clearRequests();
        runTogether(*model, c.together);
        EXPECT_EQ(bootstraps(), c.requests);
        EXPECT_TRUE(model->hasLoadedOnce());
        EXPECT_FALSE(model->isLoading());
        ASSERT_TRUE(model->profile());
        EXPECT_EQ(model->profile()->email, QStringLiteral("demo@keldra.local"));
    }
}

TEST_F(HomeViewModelTest, WithoutAClientNothingLoadsAndAFailureIsKeptOnlyWithNothingToShow)
{
    HomeViewModel model;
    runTask(model.load(true));
    EXPECT_EQ(bootstraps(), 0u);
    EXPECT_FALSE(model.hasLoadedOnce());

    std::unique_ptr<HomeViewModel> failing = makeModel();
    // Only the next request fails, so the second load gets a normal answer and clears the error.
    backend.server().failNext("GET", "/api/private/mobile/bootstrap",
                              {.status = 500, .body = R"({"error":"Internal error"})"});
    runTask(failing->load(false));
    EXPECT_TRUE(failing->error());
    EXPECT_FALSE(failing->hasLoadedOnce()) << "the next unforced load tries again";
    runTask(failing->load(false));
    EXPECT_EQ(failing->error(), std::nullopt);
    EXPECT_TRUE(failing->hasLoadedOnce());
}

TEST_F(HomeViewModelTest, ACancelledBootstrapRequestLeavesNoFailureText)
{
    HomeViewModel model;
    auto owner = std::make_unique<QObject>();
    // The client's requests are tied to the owner object, so destroying it cancels the one in
    // flight.
    model.setApiClient(std::make_shared<APIClient>(backend.client().ownedBy(owner.get())));
    backend.server().failNext("GET", "/api/private/mobile/bootstrap", {.delay = std::chrono::seconds(60)});
    QCoro::Task<void> loading = model.load(false);
    // The request has to be out before the owner goes, and the delay of 60 seconds keeps it
    // unanswered until then.
    ASSERT_TRUE(waitUntil([&] { return bootstraps() == 1; }));
    owner.reset();
    runTask(std::move(loading));
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.hasLoadedOnce());
}

TEST_F(HomeViewModelTest, AModelDroppedWhileItLoadsEndsItsLoadThere)
{
    std::unique_ptr<HomeViewModel> model = makeModel();
    QCoro::Task<void> load = model->load(false);
    // The load is suspended on its request at this point, and the task itself outlives the model.
    model.reset();
    EXPECT_FALSE(runDetachedToEnd(std::move(load))) << "nothing of the load runs after the model went";
    EXPECT_EQ(bootstraps(), 1u);
}

TEST(HomeViewModelRecentsTest, DeduplicationKeepsTheFirstOfEachTypeAndId)
{
    const auto item = [](const char* type, const char* id, const char* title) {
        return RecentItem{.type = type, .id = id, .title = QString::fromLatin1(title)};
    };
    // Type and id together make the key: the memory "a" stays beside the conversation "a", while
    // the third item is dropped although its title differs. The order of those kept is unchanged.
    const std::vector<RecentItem> recents{item("conversation", "a", "first"), item("memory", "a", "other kind"),
                                          item("conversation", "a", "again"), item("thread", "b", "b")};
    const std::vector<RecentItem> kept = HomeViewModel::deduplicatedRecents(recents);
    EXPECT_EQ(kept, (std::vector<RecentItem>{recents[0], recents[1], recents[3]}));
}

} // namespace
} // namespace keldra::test
