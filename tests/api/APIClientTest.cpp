/*
 * Checks how typed client calls become HTTP requests: the encoding of paths and queries, bodies,
 * headers, resending and lifetime. A test queues the server's replies with failNext before it
 * makes the call, runs the call to its end with runTask, and then reads the requests the server
 * recorded. Replies queued for the same method and path are used in the order they were queued.
 * Failures surface as exceptions, which the tests reduce to an error kind or code.
 */
#include "api/APIError.h"
#include "core/JsonCoder.h"
#include "platform/URLError.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

// A request body with one required and one optional member, used to show what happens to a member
// that has no value.
struct NoteBody {
    QString title;
    std::optional<QString> note;
};

// json::put writes no key for an empty optional, so a missing note disappears from the body
// instead of being sent as null.
void to_json(json::Json& j, const NoteBody& body)
{
    j = json::Json::object();
    json::put(j, "title", body.title);
    json::put(j, "note", body.note);
}


class APIClientTest : public ::testing::Test {
protected:
    APIClient& client() { return backend.client(); }
    TestBackend backend;
};

TEST_F(APIClientTest, IdentifiersStayInsideTheirPathSegment)
{
    // Unencoded, the slash would split the segment, the question mark would start a query and the
    // hash a fragment. The server reports the path decoded, so the whole identifier shows up again
    // in it, with an empty query.
    const QString path = QStringLiteral("/api/private/mobile/memories/") + APIClient::pathSegment("a/b?c#d é");
    backend.server().failNext("GET", "/api/private/mobile/memories/a/b?c#d é", scriptedReply(200, "{}"));
    runTask(client().get<APIClient::EmptyResponse>(path));
    const auto requests = backend.server().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/private/mobile/memories/a/b?c#d é");
    EXPECT_EQ(requests[0].query, "");
    // Letters, digits and hyphens pass through unchanged, so ordinary identifiers look the same in
    // the path.
    EXPECT_EQ(APIClient::pathSegment("thread-42-ABC"), "thread-42-ABC");
}

TEST_F(APIClientTest, DotAndEmptySegmentsAreRefusedBeforeSending)
{
    // Dot segments are resolved away when a URL is normalised and an empty one leaves no
    // identifier in the path, so any of the three could address a different resource. pathSegment
    // throws before a request exists.
    for (const QString& identifier : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        try {
            APIClient::pathSegment(identifier);
            ADD_FAILURE() << "accepted " << qPrintable(identifier);
        } catch (const URLError& error) {
            EXPECT_EQ(error.code(), URLError::Code::badURL);
        }
    }
    EXPECT_TRUE(backend.server().requests().empty());
}

TEST_F(APIClientTest, QueryValuesArriveIntact)
{
    // The value holds the characters that separate or alter query items. An unescaped ampersand
    // would cut it in two, which the count of exactly two items below would reveal.
    const QString value = QStringLiteral("a&b=c+d#e f/é~");
    const QString path = QStringLiteral("/api/private/mobile/search?q=") + APIClient::queryValue(value)
        + QStringLiteral("&strict=") + APIClient::strictQueryValue(value);
    backend.server().failNext("GET", "/api/private/mobile/search", scriptedReply(200, "{}"));
    runTask(client().get<APIClient::EmptyResponse>(path));

    const auto request = backend.server().requests("GET", "/api/private/mobile/search").at(0);
    const QUrlQuery query(QString::fromStdString(request.query));
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded), value);
    EXPECT_EQ(query.queryItemValue("strict", QUrl::FullyDecoded), value);
    // The strict form escapes the hyphen and the dot as well, so "a-b.c" becomes "a%2Db%2Ec". Both
    // forms decode to the same value.
    EXPECT_EQ(APIClient::strictQueryValue("a-b.c"), "a%2Db%2Ec");
}

TEST_F(APIClientTest, BodiesLeaveOutAbsentMembersAndHeadersOverride)
{
    backend.server().failNext("PATCH", "/api/private/mobile/notes/n1", scriptedReply(200, "{}"));
    // The headers given with a call are sent in addition to the usual ones: the bearer token is
    // still there beside the channel set here.
    runTask(client().patch<APIClient::EmptyResponse>(QStringLiteral("/api/private/mobile/notes/n1"),
                                                     NoteBody{QStringLiteral("Title"), std::nullopt},
                                                     {{QStringLiteral("X-Client-Channel"), QStringLiteral("beta")}}));
    const auto request = backend.server().requests("PATCH", "/api/private/mobile/notes/n1").at(0);
    EXPECT_EQ(request.body, R"({"title":"Title"})");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("X-Client-Channel"), "beta");
    EXPECT_EQ(request.header("Authorization"), "Bearer token-initial");
}

TEST_F(APIClientTest, OnlyReadsAreResentAfterATransientFailure)
{
    const QString path = QStringLiteral("/api/private/mobile/thing");
    // The GET meets a cut-off reply first and a good one second, so it can succeed only by being
    // sent again.
    backend.server().failNext("GET", "/api/private/mobile/thing", truncatedReply());
    backend.server().failNext("GET", "/api/private/mobile/thing", scriptedReply(200, "{}"));
    EXPECT_NO_THROW(runTask(client().get<APIClient::EmptyResponse>(path)));

    // The call parameter is generic because the lambdas below return different task types. For a
    // write the cut-off reply must reach the caller after a single request, since a resend could
    // apply the change twice.
    const auto expectNetworkError = [&](const char* method, auto call) {
        backend.server().failNext(method, "/api/private/mobile/thing", truncatedReply());
        EXPECT_EQ(apiErrorKind([&] { runTask(call()); }), APIError::Kind::networkError) << method;
        EXPECT_EQ(backend.server().requests(method, "/api/private/mobile/thing").size(), 1u) << method;
    };
    expectNetworkError("POST", [&] { return client().post<APIClient::EmptyResponse>(path, EmptyBody{}); });
    expectNetworkError("PUT", [&] { return client().put<APIClient::EmptyResponse>(path, EmptyBody{}); });
    expectNetworkError("PATCH", [&] { return client().patch<APIClient::EmptyResponse>(path, EmptyBody{}); });
    expectNetworkError("DELETE", [&] { return client().delete_(path); });
}

TEST_F(APIClientTest, PlainDeleteNeedsAWellFormedReply)
{
    const QString path = QStringLiteral("/api/private/mobile/thing");
    backend.server().failNext("DELETE", "/api/private/mobile/thing", scriptedReply(200, "{}"));
    EXPECT_NO_THROW(runTask(client().delete_(path)));
    // A DELETE without a body carries no content type.
    EXPECT_FALSE(backend.server().requests("DELETE", "/api/private/mobile/thing").at(0).header("Content-Type"));

    // An empty body is not valid JSON, so it fails to decode even though the status is 200 and the
    // caller wants no value.
    backend.server().failNext("DELETE", "/api/private/mobile/thing", scriptedReply(200, ""));
    EXPECT_EQ(apiErrorKind([&] { runTask(client().delete_(path)); }), APIError::Kind::decodingError);
}

// A screen or model that goes while its save is on its way takes the last copy of its client with
// it: the request still ends on a transport that exists.
TEST_F(APIClientTest, ARequestOutlivesTheClientThatSentIt)
{
    backend.server().failNext("GET", "/api/private/mobile/thing",
                              {.delay = std::chrono::milliseconds(300), .status = 200, .body = "{}"});
    // This transport belongs to the test alone, unlike the backend's own, so the two resets below
    // drop the test's holds on both client and transport.
    auto transport = std::make_shared<APITransport>(backend.transport().sharedRequestBuilder(), backend.tokens);
    auto client = std::make_unique<APIClient>(transport, backend.transport().sharedRequestBuilder());
    // A QCoro task starts running when it is called, so the request is under way before the client
    // goes. The 300 ms delay keeps the reply outstanding meanwhile.
    QCoro::Task<APIClient::EmptyResponse> reading = client->get<APIClient::EmptyResponse>(QStringLiteral("/api/private/mobile/thing"));
    client.reset();
    transport.reset();
    EXPECT_NO_THROW(runTask(std::move(reading)));
}

} // namespace
