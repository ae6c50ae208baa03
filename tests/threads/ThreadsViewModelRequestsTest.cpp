#include "ThreadsListFixture.h"

#include "support/ScriptedReply.h"
#include "threads/ThreadRefreshFigures.h"

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string statusPath = "/api/private/threads/status";
const std::string listPath = "/api/private/mobile/threads";

using ThreadsListRequestsTest = ThreadsListFixture;

// A failure replaces the earlier error, while a completed job leaves it in place and fetches the
// list once.
TEST_F(ThreadsListRequestsTest, ReindexWaitsForTheRebuildThenRefreshesOrKeepsItsFailure)
{
    struct Case {
        const char* name;
        std::optional<devserver::Fault> status; // the stand-in's scripted first status, else its own job
        // Against a job that reports running, running, completed, three polls reach the end and
        // two run out with "Re-index timed out".
        qint64 maxPolls;
        QString error;
        bool refreshed;
    };
    const QString earlier = QStringLiteral("An earlier failure");
    const Case cases[] = {
        // The stand-in's job reports running, running, completed.
        {"completed keeps an earlier failure", std::nullopt, 3, earlier, true},
        {"failed with the server's message", scriptedReply(200, R"({"state":"failed","error":"Out of documents"})"), 3,
         "Out of documents", false},
        {"failed without a message", scriptedReply(200, R"({"state":"failed"})"), 3, "Re-index failed", false},
        {"still running after the last poll", std::nullopt, 2, "Re-index timed out", false},
        {"a refused status read", scriptedReply(500, R"({"message":"Status unavailable"})"), 3,
         "Server error (500): Status unavailable", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server outlives a case, so its log is emptied here; otherwise the list request of
        // the first case would be counted in the next ones.
        backend.server().clearRequests();
        model.setError(earlier);
        model.setReindexPolling({std::chrono::milliseconds(2), c.maxPolls});
        if (c.status)
            backend.server().failNext("GET", statusPath, *c.status);

        // The task is held so that the flag can be checked between start and finish. It must
        // already be up before runTask, so the coroutine has to start at once and set it ahead of
        // its first wait.
        QCoro::Task<void> reindexing = model.reindex(ThreadRefreshChoice::historical);
        EXPECT_TRUE(model.isReindexing());
        runTask(std::move(reindexing));

        EXPECT_FALSE(model.isReindexing());
        EXPECT_EQ(model.error(), c.error);
        const auto pages = backend.server().requests("GET", listPath);
        // This has to stop the test on a wrong count, because pages[0] below would be out of range
        // on an empty result.
        ASSERT_EQ(pages.size(), c.refreshed ? 1u : 0u);
        if (c.refreshed) {
            EXPECT_EQ(pages[0].query, "limit=30");
        }
    }
}

// Cancelling is not reported as a failure: the earlier error is neither cleared nor replaced, and
// the flag still comes down.
TEST_F(ThreadsListRequestsTest, CancelledReindexEndsQuietly)
{
    model.setError(QStringLiteral("An earlier failure"));
    cancelRequests();
    runTask(model.reindex(ThreadRefreshChoice::latest));
    EXPECT_FALSE(model.isReindexing());
    EXPECT_EQ(model.error(), "An earlier failure");
}

TEST_F(ThreadsListRequestsTest, WithoutClientNothingIsAskedOrChanged)
{
    model.setApiClient(nullptr);
    runTask(model.reindex(ThreadRefreshChoice::latest));
    runTask(model.refresh());
    EXPECT_EQ(runTask(model.fetchRegenerationStatus()), std::nullopt);
    EXPECT_FALSE(model.isReindexing());
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_TRUE(backend.server().requests().empty());
}

TEST_F(ThreadsListRequestsTest, StatusFetchReturnsTheStatusOrNoneAndRefreshSwallowsFailures)
{
    const auto status = runTask(model.fetchRegenerationStatus());
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->state, ThreadsRegenerationStatus::State::idle);
    EXPECT_GT(status->threads.count, 0);

    // An array is valid JSON but not the object a status is read from, so the fetch gives none.
    backend.server().failNext("GET", statusPath, scriptedReply(200, "[]"));
    EXPECT_EQ(runTask(model.fetchRegenerationStatus()), std::nullopt);

    backend.server().failNext("GET", listPath, scriptedReply(500, "{}"), 2);
    runTask(model.refresh());
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_FALSE(model.isReindexing());
}

TEST_F(ThreadsListRequestsTest, EveryStatusCarriesTheRefreshRecordTheConfirmationShows)
{
    // Idle, then the stand-in's job: running, running, completed.
    const auto idle = runTask(model.fetchRegenerationStatus());
    ASSERT_TRUE(idle && idle->refresh);
    // The cast is spelled out because chrono does not drop finer clock ticks implicitly.
    const Timestamp now = std::chrono::time_point_cast<std::chrono::microseconds>(Timestamp::clock::now());
    ASSERT_TRUE(idle->refresh->nextScheduledAt);
    EXPECT_GT(*idle->refresh->nextScheduledAt, now);
    EXPECT_LE(*idle->refresh->nextScheduledAt, now + std::chrono::hours(24));
    const ThreadRefreshFigures typical(ThreadRefreshChoice::latest, idle->refresh, now, ThreadTrackCalendar{});
    EXPECT_EQ(typical.lastRefreshed, "Not yet");
    EXPECT_NE(typical.nextScheduled, "Daily");
    EXPECT_EQ(typical.eta, "about 5 minutes (typical)");
    EXPECT_EQ(typical.cost, "$0.50 (typical)");

    // One poll leaves the job running; each read moves it on.
    model.setReindexPolling({std::chrono::milliseconds(2), 1});
    // The poll uses up the first "running" and the model gives up, but the job stays at the
    // server: the two fetches below get the second "running" and then "completed".
    runTask(model.reindex(ThreadRefreshChoice::latest));
    const auto running = runTask(model.fetchRegenerationStatus());
    ASSERT_TRUE(running && running->refresh);
    EXPECT_EQ(running->state, ThreadsRegenerationStatus::State::running);
    EXPECT_EQ(running->refresh->running, ThreadRefreshChoice::latest);

    const auto completed = runTask(model.fetchRegenerationStatus());
    ASSERT_TRUE(completed && completed->refresh && completed->refresh->nextScheduledAt);
    EXPECT_EQ(completed->state, ThreadsRegenerationStatus::State::completed);
    // The figures now come from the finished run's record, so the eta and the cost lose their
    // "(typical)" mark.
    const ThreadRefreshFigures recorded(ThreadRefreshChoice::latest, completed->refresh, now, ThreadTrackCalendar{});
    EXPECT_NE(recorded.lastRefreshed, "Not yet");
    EXPECT_EQ(recorded.eta, "about 1 minute");
    EXPECT_EQ(recorded.cost, "$0.00");
}

} // namespace
