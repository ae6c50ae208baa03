/*
 * Runs the thread re-index against a test backend and checks what goes over the wire and how the
 * run ends. The call under test sends one POST to start the job, then reads the status path until
 * the job completes, fails or uses up the allowed polls. Tests queue replies with failNext before
 * the run and count the logged requests afterwards. The last two tests turn to the status model
 * itself, first with odd JSON and then with a finished job.
 */
#include "api/APIError.h"
#include "api/catalog/ThreadEndpoints.h"
#include "api/models/ThreadReindexError.h"
#include "api/models/ThreadsRegenerationStatus.h"
#include "core/JsonCoder.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

using State = ThreadsRegenerationStatus::State;

constexpr std::chrono::milliseconds shortInterval{2};
const std::string startPath = "/api/private/threads";
const std::string statusPath = "/api/private/threads/status";

class ThreadReindexTest : public ::testing::Test {
protected:
    // The ThreadEndpoints temporary lives until this full expression ends, so runTask has to
    // finish the task within the same expression.
    void reindex(qint64 maxPolls, ThreadRefreshChoice mode = ThreadRefreshChoice::latest)
    {
        runTask(ThreadEndpoints(backend.client()).reindexThreads(mode, shortInterval, maxPolls));
    }

    // The error the re-index ends with; fails the test when it completes.
    ThreadReindexError reindexError(qint64 maxPolls)
    {
        // Catches ThreadReindexError alone; an API or decoding error passes through to the calling
        // test.
        try {
            reindex(maxPolls);
        } catch (const ThreadReindexError& error) {
            return error;
        }
        // ADD_FAILURE records the failure and carries on, as a function with a return value needs.
        // The error returned next has the very kind the timeout tests expect, so this record is
        // what gives a wrongly completed run away.
        ADD_FAILURE() << "completed";
        return ThreadReindexError::timedOut();
    }

    std::size_t statusReads() { return backend.server().requests("GET", statusPath).size(); }

    TestBackend backend;
};

TEST_F(ThreadReindexTest, StartsTheJobAndPollsUntilItCompletes)
{
    const std::pair<ThreadRefreshChoice, const char*> modes[] = {
        {ThreadRefreshChoice::latest, R"({"limit":200,"force":true,"refresh":"latest"})"},
        {ThreadRefreshChoice::historical, R"({"limit":200,"force":true,"refresh":"historical"})"},
    };
    for (const auto& [mode, body] : modes) {
        // Both rounds share one request log. Without clearing it, the second round would find two
        // starts and six status reads.
        backend.server().clearRequests();
        // The stand-in's job reports running, running, completed.
        reindex(3, mode);
        const auto starts = backend.server().requests("POST", startPath);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].body, body);
        // Three polls allowed and three used: a completion seen on the last allowed poll still
        // counts as success.
        EXPECT_EQ(statusReads(), 3u);
        EXPECT_EQ(backend.server().requests().back().path, statusPath);
    }
}

TEST_F(ThreadReindexTest, GivesUpWhenThePollsRunOut)
{
    // One poll short: both reads see a running job, and the third, which would report completion,
    // is not allowed.
    const ThreadReindexError error = reindexError(2);
    EXPECT_EQ(error.kind(), ThreadReindexError::Kind::timedOut);
    EXPECT_EQ(error.userMessage(), "Re-index timed out");
    EXPECT_EQ(statusReads(), 2u);
}

TEST_F(ThreadReindexTest, NoPollsAllowedStartsTheJobAndPollsNever)
{
    // A negative count must not poll for ever: it allows no poll, like 0.
    for (const qint64 maxPolls : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min()}) {
        // The smallest qint64 is among the counts because negating it or subtracting one from it
        // would overflow.
        backend.server().clearRequests();
        EXPECT_EQ(reindexError(maxPolls).kind(), ThreadReindexError::Kind::timedOut) << maxPolls;
        EXPECT_EQ(backend.server().requests("POST", startPath).size(), 1u) << maxPolls;
        EXPECT_EQ(statusReads(), 0u) << maxPolls;
    }
}

TEST_F(ThreadReindexTest, AFailedJobEndsWithTheBackendsMessage)
{
    // An empty error text and a missing one are told apart: the first is shown as it is, the
    // second gives way to a fixed text. QString() matches the decoded empty text because Qt
    // compares null and empty strings as equal.
    const struct {
        const char* status;
        std::optional<QString> message;
        const char* shown;
    } cases[] = {
        {R"({"state":"failed","error":"Quota used up"})", QStringLiteral("Quota used up"), "Quota used up"},
        {R"({"state":"failed","error":""})", QString(), ""},
        {R"({"state":"failed"})", std::nullopt, "Re-index failed"},
    };
    for (const auto& c : cases) {
        backend.server().clearRequests();
        // Queued replies are used in order, so the first poll sees a running job and the second
        // the failure. That ends the run after two of the five polls.
        backend.server().failNext("GET", statusPath, scriptedReply(200, R"({"state":"running"})"));
        backend.server().failNext("GET", statusPath, scriptedReply(200, c.status));
        const ThreadReindexError error = reindexError(5);
        EXPECT_EQ(error.kind(), ThreadReindexError::Kind::failed) << c.status;
        EXPECT_EQ(error.message(), c.message) << c.status;
        EXPECT_EQ(error.userMessage(), c.shown) << c.status;
        EXPECT_EQ(statusReads(), 2u) << c.status;
    }
}

TEST_F(ThreadReindexTest, RequestFailuresEndTheReindexAtOnce)
{
    // The log is not cleared in this test, so the status count runs on: 0 after the refused start,
    // 1 after the 503, 2 after the undecodable body. An error reply is therefore not asked for
    // again.
    backend.server().failNext("POST", startPath, scriptedReply(500, R"({"message":"down","code":"INTERNAL"})"));
    EXPECT_EQ(apiErrorKind([&] { reindex(3); }), APIError::Kind::serverError);
    EXPECT_EQ(statusReads(), 0u);

    backend.server().failNext("GET", statusPath, scriptedReply(503, R"({"message":"busy","code":"BUSY"})"));
    EXPECT_EQ(apiErrorKind([&] { reindex(3); }), APIError::Kind::serverError);
    EXPECT_EQ(statusReads(), 1u);

    backend.server().failNext("GET", statusPath, scriptedReply(200, "[]"));
    EXPECT_EQ(apiErrorKind([&] { reindex(3); }), APIError::Kind::decodingError);
    EXPECT_EQ(statusReads(), 2u);
}

TEST_F(ThreadReindexTest, AStatusReadIsSentOnceMoreAfterADroppedReply)
{
    // With a single poll allowed, the run can complete only if the resend belongs to the same
    // poll. Hence two requests but no timeout.
    Fault dropped;
    dropped.truncateBody = true;
    backend.server().failNext("GET", statusPath, dropped);
    backend.server().failNext("GET", statusPath, scriptedReply(200, R"({"state":"completed"})"));
    EXPECT_NO_THROW(reindex(1));
    EXPECT_EQ(statusReads(), 2u);
}

TEST(ThreadsRegenerationStatusTest, DecodesTolerantly)
{
    const auto decode = [](const char* text) {
        return json::JsonCoder<ThreadsRegenerationStatus>::decode(json::parse(QByteArray(text)));
    };

    ThreadsRegenerationStatus running;
    running.state = State::running;
    EXPECT_EQ(decode(R"({"state":"running"})"), running);
    // State names are case-sensitive, and an unknown, mistyped, null or missing state gives the
    // default status instead of an error.
    for (const char* idle : {R"({"state":"Running"})", R"({"state":1})", R"({"state":null})", "{}"})
        EXPECT_EQ(decode(idle), ThreadsRegenerationStatus{}) << idle;

    // A field that does not fit is dropped by itself while its neighbours survive: the numeric
    // error becomes empty, and stats and progress are left out whole, not half filled.
    const auto partial = decode(R"({"state":"completed","phase":"threads","error":7,
        "stats":{"documentsSucceeded":1,"documentsErrored":0,"documentsSkipped":0,"totalDocuments":1},
        "threadBuild":{"ok":true},"threads":{"updatedAt":12.5},"persistedCount":4,"progress":{"batchesTotal":2}})");
    EXPECT_EQ(partial.state, State::completed);
    EXPECT_EQ(partial.phase, QStringLiteral("threads"));
    EXPECT_FALSE(partial.error);
    EXPECT_FALSE(partial.stats);
    EXPECT_FALSE(partial.progress);
    EXPECT_EQ(partial.threadBuild, ThreadsRegenerationStatus::ThreadBuild{true});
    EXPECT_EQ(partial.threads, ThreadsRegenerationStatus::Threads{});
    EXPECT_EQ(partial.persistedCount, 4);

    // Tolerance stops at the top level: an array throws even when it holds a valid status object.
    EXPECT_THROW(decode(R"([{"state":"running"}])"), DecodingError);
}

TEST(ThreadsRegenerationStatusTest, ReadsTheStandInsCompletedJob)
{
    TestBackend backend;
    runTask(ThreadEndpoints(backend.client()).reindexThreads(ThreadRefreshChoice::historical, shortInterval, 3));
    // The run above has used the three reads that lead to completion; this further read shows that
    // the job stays completed.
    const auto status = runTask(backend.client().get<ThreadsRegenerationStatus>(QString::fromStdString(statusPath)));
    EXPECT_EQ(status.state, State::completed);
    // Has to be an ASSERT, since the lines below dereference these optionals.
    ASSERT_TRUE(status.progress && status.stats && status.threadBuild);
    EXPECT_EQ(status.progress->batchesCompleted, status.progress->batchesTotal);
    EXPECT_TRUE(status.threadBuild->ok);
    EXPECT_EQ(status.threads.count, 3);
    EXPECT_TRUE(status.finishedAt);
}

} // namespace
