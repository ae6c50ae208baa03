#include "app/AppState.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "threads/ArchivedThreadsModel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string listPath = "/api/private/mobile/threads/archived";
const std::string threeArchived = R"([{"id":"a","subject":"A"},{"id":"b","subject":"B"},{"id":"c","subject":"C"}])";

std::vector<QString> ids(const ArchivedThreadsModel& model)
{
    std::vector<QString> result;
    for (const ArchivedThreadItem& item : model.items())
        result.push_back(item.id);
    return result;
}

std::string restorePath(const char* id)
{
    return std::string("/api/private/mobile/threads/") + id + "/restore";
}

class ArchivedThreadsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed holds one archived thread, thr-seed-0005, which the tests without a scripted
        // list count on.
        backend.server().seedDemoShapes("demo-user");
        model.setApi(backend.sharedClient());
    }

    // Loads a scripted list of a, b and c.
    void loadThree()
    {
        // Despite its name, failNext serves successful replies as well: here status 200 with the
        // three rows. It must be set before the load sends its request.
        backend.server().failNext("GET", listPath, scriptedReply(200, threeArchived));
        runTask(model.load());
        ASSERT_EQ(ids(model), (std::vector<QString>{"a", "b", "c"}));
    }

    TestBackend backend;
    ArchivedThreadsModel model;
};

TEST_F(ArchivedThreadsModelTest, LoadFillsFromTheBackendAndAFailedLoadKeepsTheItems)
{
    runTask(model.load());
    EXPECT_EQ(ids(model), std::vector<QString>{"thr-seed-0005"});
    EXPECT_FALSE(model.isLoading());

    backend.server().failNext("GET", listPath, scriptedReply(500, R"({"error":"down"})"));
    runTask(model.load());
    EXPECT_EQ(ids(model), std::vector<QString>{"thr-seed-0005"});
    EXPECT_FALSE(model.isLoading());
}

TEST_F(ArchivedThreadsModelTest, WithoutAnApiNothingIsAskedOrChanged)
{
    loadThree();
    // The reset drops the client along with the items, so the load and the restore below have
    // nobody to ask. The one recorded GET is from loadThree.
    model.reset();
    runTask(model.load());
    EXPECT_FALSE(runTask(model.restore(QStringLiteral("a"))));
    EXPECT_TRUE(model.items().empty());
    EXPECT_EQ(backend.server().requests("GET", listPath).size(), 1u);
}

TEST_F(ArchivedThreadsModelTest, RestoreTakesTheRowOutAtOnceAndKeepsItOutOnSuccess)
{
    runTask(model.load());
    // The call already runs as far as its request, so the row is gone and its id is marked as
    // restoring before the task is awaited.
    auto restoring = model.restore(QStringLiteral("thr-seed-0005"));
    EXPECT_TRUE(model.items().empty());
    EXPECT_EQ(model.restoringIds(), std::set<QString>{"thr-seed-0005"});
    // A second tap while the first runs sends nothing.
    EXPECT_FALSE(runTask(model.restore(QStringLiteral("thr-seed-0005"))));

    EXPECT_TRUE(runTask(std::move(restoring)));
    EXPECT_TRUE(model.items().empty());
    EXPECT_TRUE(model.restoringIds().empty());
    EXPECT_EQ(backend.server().requests("POST", restorePath("thr-seed-0005")).size(), 1u);
    // Loading again asks the backend itself, which shows that the thread was restored there and
    // not just hidden in the list.
    runTask(model.load());
    EXPECT_TRUE(model.items().empty());
}

TEST_F(ArchivedThreadsModelTest, ARefusedRestorePutsTheRowBack)
{
    struct Case {
        const char* name;
        std::string reply;
        int status;
        std::string reloadedList; // empty: no reload while the restore runs
        std::vector<QString> expected;
    };
    // The row b starts at index 1. After a reload to z alone, index 1 is the end of the list,
    // which gives z, b. When the reload already contains b, putting it back as well would show it
    // twice, so the reloaded list stays as it is.
    const std::vector<Case> cases{
        {"refused status, back in place", R"({"error":"no"})", 500, "", {"a", "b", "c"}},
        {"success status without \"success\"", "{}", 200, "", {"a", "b", "c"}},
        {"reload made the list shorter: appended", "{}", 200, R"([{"id":"z"}])", {"z", "b"}},
        {"reload brought it back: no duplicate", "{}", 200, R"([{"id":"b"},{"id":"c"}])", {"b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one model, so each starts by replacing the list that the case before it
        // left.
        loadThree();
        devserver::Fault refusal = scriptedReply(c.status, c.reply);
        // The refusal must come after the reload, which loopback answers at once.
        if (!c.reloadedList.empty())
            refusal.delay = std::chrono::seconds(1);
        backend.server().failNext("POST", restorePath("b"), refusal);
        auto restoring = model.restore(QStringLiteral("b"));
        EXPECT_EQ(ids(model), (std::vector<QString>{"a", "c"}));
        if (!c.reloadedList.empty()) {
            backend.server().failNext("GET", listPath, scriptedReply(200, c.reloadedList));
            runTask(model.load());
        }
        // A restore counts as done only when the reply says so: status 500 and status 200 with an
        // empty object both give false.
        EXPECT_FALSE(runTask(std::move(restoring)));
        EXPECT_EQ(ids(model), c.expected);
        EXPECT_TRUE(model.restoringIds().empty());
    }
}

// Replies of the account signed in before reset() must not reach the next account's list.
TEST_F(ArchivedThreadsModelTest, RepliesArrivingAfterResetAreDropped)
{
    // The task is kept unfinished so that the reset falls between the request and its reply;
    // running it afterwards lets the reply arrive.
    auto loading = model.load();
    model.reset();
    runTask(std::move(loading));
    EXPECT_TRUE(model.items().empty());
    EXPECT_FALSE(model.isLoading());

    // The reset also took the client away, so it has to be set again before the second half can
    // load.
    model.setApi(backend.sharedClient());
    loadThree();
    backend.server().failNext("POST", restorePath("b"), scriptedReply(500, R"({"error":"no"})"));
    auto restoring = model.restore(QStringLiteral("b"));
    // A refused restore normally puts b back. After the reset that must not happen, or a row of
    // the old list would appear in the emptied one.
    model.reset();
    EXPECT_FALSE(runTask(std::move(restoring)));
    EXPECT_TRUE(model.items().empty());
    EXPECT_TRUE(model.restoringIds().empty());
}

TEST_F(ArchivedThreadsModelTest, TheSharedListIsEmptiedAtSignOut)
{
    AppState state;
    ArchivedThreadsModel& shared = ArchivedThreadsModel::shared(state);
    // Asking twice with the same state must give the same object; otherwise the sign-out could
    // empty one list while another is on show.
    EXPECT_EQ(&ArchivedThreadsModel::shared(state), &shared);
    shared.setApi(backend.sharedClient());
    runTask(shared.load());
    // Without a filled list the check for emptiness after the sign-out would prove nothing.
    ASSERT_FALSE(shared.items().empty());

    state.resetForSignOut();
    EXPECT_TRUE(shared.items().empty());
    EXPECT_FALSE(shared.api());
}

} // namespace
