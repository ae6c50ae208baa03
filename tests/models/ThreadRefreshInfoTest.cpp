/*
 * Checks how the refresh details of a regeneration status are read, first by themselves and then
 * nested in the status. A member that cannot be read returns to its default without affecting its
 * neighbours, and unreadable details as a whole are simply absent from the status.
 */
#include "RecordDecoding.h"

#include "api/models/ThreadsRegenerationStatus.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace keldra {
namespace {

using LastRun = ThreadRefreshInfo::LastRun;
using test::decodeRecord;
using test::tryDecodeRecord;

TEST(ThreadRefreshInfoTest, EachMemberFallsBackOnItsOwn)
{
    // Midnight UTC plus six hours, the same instant as the texts ending in 06:00:00Z, with or
    // without a fraction.
    const Timestamp six{std::chrono::sys_days{std::chrono::year{2026} / 12 / 16} + 6h};
    // The lastRun map stands or falls as one: its "historical" entry lacks the recorded flag, so
    // the complete "latest" entry is lost as well.
    const struct {
        const char* json;
        ThreadRefreshInfo expected;
    } cases[] = {
        {R"({"running":"historical","lastRun":{"latest":{"durationMs":240000,"costUsd":0.42,"recorded":true}},
             "lastRefreshedAt":1765864800000,"nextScheduledAt":"2026-12-16T06:00:00.000Z"})",
         {ThreadRefreshChoice::historical, {{QStringLiteral("latest"), LastRun{240000, 0.42, true}}}, 1765864800000.0,
          six}},
        {R"({"nextScheduledAt":"2026-12-16T06:00:00Z"})", {std::nullopt, {}, std::nullopt, six}},
        {R"({"running":"weekly","lastRefreshedAt":"yesterday","nextScheduledAt":"tomorrow morning"})", {}},
        {R"({"running":7,"lastRun":[],"nextScheduledAt":12})", {}},
        {R"({"lastRun":{"latest":{"durationMs":1,"costUsd":2,"recorded":true},"historical":{"durationMs":1,"costUsd":2}}})",
         {}},
        {R"({"running":null,"lastRun":null})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeRecord<ThreadRefreshInfo>(c.json), c.expected);
    }
    EXPECT_FALSE(tryDecodeRecord<ThreadRefreshInfo>("[]"));
}

// The text "soon" is no object, so the details are dropped while the state beside them is still
// read.
TEST(ThreadRefreshInfoTest, AnUnreadableRefreshLeavesTheStatusIntact)
{
    const auto status = decodeRecord<ThreadsRegenerationStatus>(R"({"state":"running","refresh":"soon"})");
    EXPECT_EQ(status.state, ThreadsRegenerationStatus::State::running);
    EXPECT_FALSE(status.refresh);
    const auto withRefresh = decodeRecord<ThreadsRegenerationStatus>(R"({"state":"completed","refresh":{"running":"latest"}})");
    ASSERT_TRUE(withRefresh.refresh);
    EXPECT_EQ(withRefresh.refresh->running, ThreadRefreshChoice::latest);
}

} // namespace
} // namespace keldra
