// The person page's two backend calls against the stand-in, and the page cache's freshness.

#include "api/catalog/PersonEndpoints.h"
#include "people/PersonPageCache.h"

#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;

// Checks the calls behind the person page from the inside out: first the request path as plain
// text, then real calls to a test server, then prepared replies that are incomplete, and last the
// cache that keeps a page between visits. No fixture is shared. Each test that needs a server or a
// clock makes its own, so request counts start at zero and time moves only when the test moves it.
TEST(PersonEndpointsTest, TheInteractionsPathNamesEveryAddressThenTheName)
{
    struct Case {
        std::vector<QString> addresses;
        QString name;
        QString expected;
    };
    // Each address gets its own address parameter, an empty name adds none, and with neither the
    // bare question mark stays. In a name, the characters &, = and # would break up the query and
    // + could be read as a space, so they are escaped; É becomes the two bytes of its UTF-8 form,
    // %C3%89.
    const std::vector<Case> cases = {
        {{}, {}, "/api/private/people/interactions?"},
        {{"ann@acme.io", "a.lee@home.org"}, "Ann Lee",
         "/api/private/people/interactions?address=ann@acme.io&address=a.lee@home.org&name=Ann%20Lee"},
        {{"x@y.io"}, "A&B=C+D#É", "/api/private/people/interactions?address=x@y.io&name=A%26B%3DC%2BD%23%C3%89"},
        // The query's other marks stay as they are.
        {{}, "!$'()*,-./:;?_~@", "/api/private/people/interactions?name=!$'()*,-./:;?_~@"},
        {{}, "50% \"ok\" <a|b>", "/api/private/people/interactions?name=50%25%20%22ok%22%20%3Ca%7Cb%3E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PersonEndpoints::interactionsPath(c.addresses, c.name), c.expected) << c.expected.toStdString();
}

TEST(PersonEndpointsTest, ThreadsMemoriesAndLinksComeFromTheStandIn)
{
    test::TestBackend backend;
    const PersonEndpoints endpoints(backend.client());
    const PersonInteractions ann = runTask(endpoints.interactions({"ann.lee@acme.io"}, "Ann Lee"));
    EXPECT_EQ(ann.threads.size(), 3u);
    EXPECT_EQ(ann.memories.size(), 2u);
    const auto sent = backend.server().requests("GET", "/api/private/people/interactions");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "address=ann.lee@acme.io&name=Ann%20Lee");
    const PersonInteractions stranger = runTask(endpoints.interactions({"zed@example.org"}, {}));
    EXPECT_TRUE(stranger.threads.empty());
    EXPECT_TRUE(stranger.memories.empty());

    const PersonThreadLinks links = runTask(endpoints.threadLinks({"gt-ann-00", "gt-ann-01"}));
    // Both ids asked for have an entry, so a caller can look up either of them without first
    // checking whether it is there.
    ASSERT_EQ(links.size(), 2u);
    ASSERT_EQ(links.at("gt-ann-00").size(), 1u);
    EXPECT_EQ(links.at("gt-ann-00").front().id, ann.threads.front().id) << "linked to the newest Thread";
    EXPECT_TRUE(links.at("gt-ann-01").empty()) << "an id the server cannot link keeps its empty list";

    // 21 ids, one more than a request may carry. The count of two below includes this call, so it
    // is the server that turns it down, and the client does not try again.
    std::vector<QString> tooMany;
    for (int i = 0; i < 21; ++i)
        tooMany.push_back(QStringLiteral("gt-%1").arg(i));
    EXPECT_ANY_THROW(runTask(endpoints.threadLinks(tooMany)));
    EXPECT_EQ(backend.server().requests("POST", "/api/private/people/thread-links").size(), 2u)
        << "a change is sent once, never retried";
}

TEST(PersonEndpointsTest, AThreadWithoutItsSubjectFailsTheWholeReply)
{
    test::TestBackend backend;
    devserver::Fault reply;
    reply.status = 200;
    // The first thread is complete and the second has no subject. The call throws instead of
    // returning the good one alone, so a caller never takes a partial list for the full one.
    reply.body = R"({"memories":[],"threads":[{"id":"t1","subject":"Kept","summary":null},{"id":"t2"}]})";
    backend.server().failNext("GET", "/api/private/people/interactions", reply);
    const PersonEndpoints endpoints(backend.client());
    EXPECT_ANY_THROW(runTask(endpoints.interactions({"ann.lee@acme.io"}, {})));

    // Optional fields may be null, like the summary here, or left out of the reply altogether;
    // both read as an empty optional.
    reply.body = R"({"memories":[],"threads":[{"id":"t1","subject":"Kept","summary":null,"listSection":null}]})";
    backend.server().failNext("GET", "/api/private/people/interactions", reply);
    const auto read = runTask(endpoints.interactions({"ann.lee@acme.io"}, {}));
    ASSERT_EQ(read.threads.size(), 1u);
    EXPECT_EQ(read.threads[0], (PersonThread{"t1", "Kept", std::nullopt, std::nullopt, std::nullopt}));
}

TEST(PersonPageCacheTest, AnEntryLastsTwoMinutesAndAResetEmptiesIt)
{
    test::TestClock clock;
    PersonPageCache cache([&clock] { return clock.now(); });
    const PersonPageCache::Snapshot first{clock.now(), std::nullopt, {}, QStringLiteral("c1"), true, {}};
    cache.store(first, QStringLiteral("ann@acme.io"));
    cache.store(first, QStringLiteral("bo@acme.io"));
    // An entry exactly as old as the limit is still fresh. One millisecond later the same lookup
    // finds nothing.
    clock.advance(PersonPageCache::freshness);
    ASSERT_TRUE(cache.snapshot(QStringLiteral("ann@acme.io")));
    EXPECT_FALSE(cache.snapshot(QStringLiteral("Ann@acme.io"))) << "keys are compared exactly";
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(cache.snapshot(QStringLiteral("ann@acme.io")));
    // The clock now stands almost three minutes before the time the entries were stored. Ann's
    // would count as fresh again if it were still there, so its absence shows that the stale
    // lookup removed it. Bo's was never looked up while stale and is still found.
    clock.advance(-std::chrono::minutes(5));
    EXPECT_FALSE(cache.snapshot(QStringLiteral("ann@acme.io"))) << "a stale lookup removed the entry";
    EXPECT_TRUE(cache.snapshot(QStringLiteral("bo@acme.io")))
        << "another key's stale entry stays, and a snapshot from the future is fresh";

    auto second = first;
    second.nextCursor = QStringLiteral("c2");
    // Storing under a key already in use replaces the whole snapshot, as the new cursor shows.
    cache.store(second, QStringLiteral("bo@acme.io"));
    EXPECT_EQ(cache.snapshot(QStringLiteral("bo@acme.io"))->nextCursor, QStringLiteral("c2"));

    // A reset changes the epoch as well as emptying the cache, so code that noted the epoch
    // earlier can tell that a reset came in between.
    const auto epoch = cache.epoch();
    cache.reset();
    EXPECT_FALSE(cache.snapshot(QStringLiteral("bo@acme.io")));
    EXPECT_NE(cache.epoch(), epoch);
}

} // namespace
} // namespace keldra
