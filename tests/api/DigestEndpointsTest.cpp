#include "api/APIError.h"
#include "api/catalog/DigestEndpoints.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string digestPath = "/api/private/cli/v1/digest";

class DigestEndpointsTest : public ::testing::Test {
protected:
    void SetUp() override { backend.server().seedDemoShapes("demo-user"); }

    // An empty date sends no query at all, which leaves the choice of day to the backend.
    APIDailyDigestResult fetch(std::optional<QString> date) { return runTask(endpoints.dailyDigest(std::move(date))); }

    TestBackend backend;
    const DigestEndpoints endpoints{backend.client()};
};

TEST_F(DigestEndpointsTest, DecodesTheDigestOfTheDayAskedOrOfToday)
{
    const APIDailyDigestResult dated = fetch(QStringLiteral("2024-03-05"));
    ASSERT_TRUE(dated.digest);
    EXPECT_EQ(dated.digest->localDate, "2024-03-05");
    EXPECT_EQ(dated.digest->sections.owed.size(), 1u);
    EXPECT_EQ(dated.digest->sections.waiting.size(), 1u);
    ASSERT_TRUE(dated.digest->sections.changes);
    EXPECT_EQ(dated.digest->sections.changes->size(), 1u);
    ASSERT_TRUE(dated.digest->audio.parts);
    EXPECT_EQ(dated.digest->audio.parts->size(), 2u);

    const APIDailyDigestResult current = fetch(std::nullopt);
    ASSERT_TRUE(current.digest);
    // The current day changes from run to run, so the test checks the length of a date such as
    // "2024-03-05", 10 characters, and that it is not the day asked for before.
    EXPECT_EQ(current.digest->localDate.size(), 10);
    EXPECT_NE(current.digest->localDate, "2024-03-05");

    const auto sent = backend.server().requests("GET", digestPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].query, "date=2024-03-05");
    EXPECT_EQ(sent[1].query, "");
}

TEST_F(DigestEndpointsTest, ADayWithoutDigestIsNoError)
{
    // A day far ahead has no digest, and the reply says why. The scripted reply below has neither
    // digest nor reason, and that is accepted as well.
    const APIDailyDigestResult ahead = fetch(QStringLiteral("2999-01-01"));
    EXPECT_FALSE(ahead.digest);
    EXPECT_EQ(ahead.reason, "not_generated");

    backend.server().failNext("GET", digestPath, scriptedReply(200, R"({"data":{}})"));
    const APIDailyDigestResult empty = fetch(std::nullopt);
    EXPECT_FALSE(empty.digest);
    EXPECT_FALSE(empty.reason);
}

// The smallest digest the backend may send; the cases below break one member of it.
const std::string quietDay =
    R"({"data":{"digest":{"id":"d","localDate":"2024-03-05","timeZone":"UTC","version":1,"generatedAt":"x",)"
    R"("revisedAt":"x","summary":"","quiet":true,"sections":{"owed":[],"waiting":[],"work":[],"stale":[],)"
    R"("confirm":[],"unlinkedCount":0},"audio":{"status":"pending"},"url":"u"}}})";

// Replaces the first match in a copy, so quietDay stays intact. The text must contain the pattern:
// find would otherwise return npos, and replace would throw out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    return text.replace(text.find(from), from.size(), to);
}

// A digest with one member missing or mistyped fails as a whole, as does a reply outside the
// envelope.
TEST_F(DigestEndpointsTest, AMalformedDigestFailsTheWholeReply)
{
    // The unchanged text must decode first; only then can a failure below be put down to the one
    // change made. It also shows that "changes" may be absent.
    backend.server().failNext("GET", digestPath, scriptedReply(200, quietDay));
    const APIDailyDigestResult quiet = fetch(std::nullopt);
    ASSERT_TRUE(quiet.digest);
    EXPECT_TRUE(quiet.digest->quiet);
    EXPECT_FALSE(quiet.digest->sections.changes);

    struct Case {
        const char* name;
        std::string body;
    };
    // Taking away the envelope needs two edits to stay valid JSON: the opening "data" part goes,
    // and the "}}}" at the end, the only such run in the text, loses one brace.
    const Case cases[] = {
        {"not enveloped", replaced(replaced(quietDay, R"({"data":)", ""), "}}}", "}}")},
        {"quiet as 0", replaced(quietDay, R"("quiet":true)", R"("quiet":0)")},
        {"sections without unlinkedCount", replaced(quietDay, R"(,"unlinkedCount":0)", "")},
        {"audio without status", replaced(quietDay, R"("status":"pending")", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued anew for each case, just before the fetch that uses it up.
        backend.server().failNext("GET", digestPath, scriptedReply(200, c.body));
        EXPECT_EQ(apiErrorKind([&] { fetch(std::nullopt); }), APIError::Kind::decodingError);
    }
}

} // namespace
