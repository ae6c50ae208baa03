/*
 * Checks when the shared next-meetings store goes to the backend and what it keeps when a read
 * fails. The fixture drives `refresh` against a local test server with a clock moved by hand, then
 * counts the GET requests the server recorded. Because the store is one shared object, its
 * meetings and last-read time are cleared before each test; a leftover time could make an unforced
 * first read skip.
 */
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "threads/ThreadNextMeetingsStore.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using namespace std::chrono_literals;

namespace {

const std::string meetingsPath = "/api/private/mobile/threads/next-meetings";

class ThreadNextMeetingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend.server().seedDemoShapes("demo-user");
        store.setMeetings({});
        store.setLastRead(std::nullopt);
    }

    std::size_t reads() { return backend.server().requests("GET", meetingsPath).size(); }

    void refresh(bool force) { runTask(store.refresh(backend.sharedClient(), force, clock.now())); }

    TestBackend backend;
    TestClock clock;
    ThreadNextMeetingsStore& store = ThreadNextMeetingsStore::shared();
};

TEST_F(ThreadNextMeetingsStoreTest, ReadsAtMostEveryFiveMinutesUnlessForced)
{
    refresh(false);
    ASSERT_EQ(store.meetings().size(), 2u);
    EXPECT_EQ(store.meetings().at("thr-seed-0000").title, "Follow-up call");
    EXPECT_EQ(store.lastRead(), clock.now());

    struct Step {
        const char* name;
        std::chrono::seconds advance;
        bool force;
        std::size_t readsAfter;
    };
    // The interval counts from the last read, forced ones included. The forced read at 299 s moves
    // the start, so 598 s is again 299 s later and skips, while 599 s is exactly 300 s later and
    // reads.
    const Step steps[] = {
        {"299 s later: too soon", 299s, false, 1},
        {"forced: reads", 0s, true, 2},
        {"just under 300 s after the forced read", 299s, false, 2},
        {"300 s after it: reads", 1s, false, 3},
        {"clock set back: skips", -3600s, false, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock.advance(step.advance);
        refresh(step.force);
        EXPECT_EQ(reads(), step.readsAfter);
    }
}

TEST_F(ThreadNextMeetingsStoreTest, AFailedReadKeepsTheMeetingsAndTheTimeOfTheLastRead)
{
    refresh(false);
    const auto meetings = store.meetings();
    const auto readAt = store.lastRead();
    // A 200 whose meeting lacks its ids counts as a failure just like the 500.
    const devserver::Fault failures[] = {
        scriptedReply(500, R"({"error":"down"})"),
        scriptedReply(200, R"({"meetings":{"t":{"title":"no ids"}}})"),
    };
    for (const devserver::Fault& failure : failures) {
        backend.server().failNext("GET", meetingsPath, failure);
        clock.advance(1s);
        // Forced, since the five-minute limit would skip a plain refresh and the prepared failure
        // would never be met.
        refresh(true);
        EXPECT_EQ(store.meetings(), meetings);
        EXPECT_EQ(store.lastRead(), readAt);
    }
    // The running mark is cleared after a failure: the next forced read goes out.
    refresh(true);
    EXPECT_EQ(store.lastRead(), clock.now());
}

TEST_F(ThreadNextMeetingsStoreTest, OneReadAtATimeAndNoneWithoutAnApi)
{
    runTask(store.refresh(nullptr, true, clock.now()));
    EXPECT_EQ(reads(), 0u);
    // The task runs up to its pending request as soon as it is made, so the second refresh meets a
    // read under way and sends nothing, although it is forced.
    auto first = store.refresh(backend.sharedClient(), true, clock.now());
    runTask(store.refresh(backend.sharedClient(), true, clock.now()));
    runTask(std::move(first));
    EXPECT_EQ(reads(), 1u);
}

} // namespace
