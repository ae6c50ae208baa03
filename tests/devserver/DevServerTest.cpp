/*
 * Runs a real server on loopback over a temporary folder and checks its answers through an HTTP
 * client. Tests steer the server directly, by accepting tokens, queuing faults, advancing
 * generations or moving the clock, and then look at the reply, the recorded requests or the stored
 * objects. API calls need a token accepted beforehand, while storage calls rely on the signature
 * in their address. The server answers on other threads than the test's, so state used by both
 * sides is atomic.
 */
#include "devserver/DevServer.h"
#include "devserver/DraftWriter.h"
#include "support/RunTask.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <regex>
#include <thread>

using keldra::devserver::DevServer;
using keldra::devserver::Fault;
using nlohmann::ordered_json;

namespace {

constexpr const char* bootstrapPath = "/api/private/mobile/bootstrap";
constexpr const char* generatePath = "/api/private/mobile/assets/generate";
constexpr const char* token = "test-token";

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without a folder.
        ASSERT_TRUE(dataDir.isValid());
        startServer();
    }

    // The order matters: the client needs the port, which is read from the server once it has
    // started.
    void startServer()
    {
        DevServer::Options options{dataDir.path().toStdString()};
        // The server reads the time through this lambda, so a test can move time forward by
        // assigning to the fixture's clock instead of waiting.
        options.clock = [this] { return now.load(); };
        server = std::make_unique<DevServer>(options);
        server->start();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_read_timeout(std::chrono::seconds(20));
    }

    // Drops the old client and server before building new ones on the same folder, so two servers
    // never share it here. The client is rebuilt because the new server may get another port.
    void restartServer()
    {
        client.reset();
        server.reset();
        startServer();
    }

    // Adds the bearer header to whatever the caller passes. It does not register the token, so a
    // test must call acceptToken first to get past the 401.
    static httplib::Headers authorised(httplib::Headers headers = {})
    {
        headers.emplace("Authorization", std::string("Bearer ") + token);
        return headers;
    }

    // Target ("/storage/...?expires=...&signature=...") of a signed address of this server.
    std::string storageTarget(const std::string& objectPath)
    {
        const std::string url = server->makeUploadURL(objectPath);
        const std::string base = server->baseURL();
        // This is EXPECT and not ASSERT because ASSERT returns without a value, which a function
        // returning a string cannot do.
        EXPECT_EQ(url.substr(0, base.size()), base);
        return url.substr(base.size());
    }

    // Members are destroyed in reverse order: client, server, clock, folder. The server must go
    // before the clock, which its lambda reads, and before the folder it works in.
    QTemporaryDir dataDir;
    std::atomic<std::chrono::system_clock::time_point> now{std::chrono::system_clock::now()};
    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> client;
};

// The result must be checked before this call, as it is dereferenced here. Text that is not JSON
// throws, which fails the test. Comparing ordered_json objects also compares key order, so
// expected objects list their keys in the order the server writes them.
ordered_json bodyJSON(const httplib::Result& result)
{
    return ordered_json::parse(result->body);
}

std::string generationBody(const std::string& assetId)
{
    return ordered_json{{"assetId", assetId}, {"taskId", "t1"}, {"actionId", "x1"}, {"actionType", "document"},
        {"actionTitle", "Write the brief"}, {"model", "gpt-6-sol"}}
        .dump();
}

TEST_F(DevServerTest, BindsToLoopbackAndStopsRightAfterStart)
{
    EXPECT_GT(server->port(), 0);
    EXPECT_EQ(server->baseURL(), "http://127.0.0.1:" + std::to_string(server->port()));
    for (int i = 0; i < 5; ++i) {
        // These servers run on the same folder while the fixture's server is still up. Stopping
        // straight after starting must not hang, and the second stop must do no harm.
        DevServer other({dataDir.path().toStdString()});
        other.start();
        other.stop();
        other.stop();
    }
}

TEST_F(DevServerTest, ApiRoutesNeedAnAcceptedBearerToken)
{
    server->acceptToken(token);
    server->acceptToken("revoked");
    // Accepting the token first makes its row test revocation; otherwise it would be just another
    // unknown token.
    server->revokeToken("revoked");
    // An authorization of nullopt sends no header at all, which differs from the empty token case,
    // where the header is sent with nothing after the scheme.
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::string> authorization;
        int status;
    };
    // The last two rows use the same unknown path: without a token it answers 401 and with one
    // 404, so authorisation comes before the route lookup.
    const std::vector<Case> cases{
        {"no header", bootstrapPath, std::nullopt, 401},
        {"unknown token", bootstrapPath, "Bearer nobody", 401},
        {"revoked token", bootstrapPath, "Bearer revoked", 401},
        {"other scheme", bootstrapPath, std::string("Basic ") + token, 401},
        {"empty token", bootstrapPath, "Bearer ", 401},
        {"accepted token", bootstrapPath, std::string("Bearer ") + token, 200},
        {"unknown path without token", "/api/private/mobile/nothing", std::nullopt, 401},
        {"unknown path with token", "/api/private/mobile/nothing", std::string("Bearer ") + token, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Headers headers;
        if (c.authorization)
            headers.emplace("Authorization", *c.authorization);
        const auto result = client->Get(c.path.c_str(), headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        if (c.status == 401) {
            EXPECT_EQ(result->get_header_value("WWW-Authenticate"), "Bearer");
            EXPECT_EQ(bodyJSON(result),
                ordered_json({{"message", "Unauthorized"}, {"code", "UNAUTHORIZED"}, {"retryable", false}}));
        }
        if (c.status == 404) {
            EXPECT_EQ(bodyJSON(result),
                ordered_json({{"message", "Not found"}, {"code", "NOT_FOUND"}, {"retryable", false}}));
        }
    }
}

TEST_F(DevServerTest, TokensSurviveARestartOnTheSameFolder)
{
    server->acceptToken(token);
    restartServer();
    // The token is not accepted again after the restart, so a 200 means the new server read it
    // from the folder.
    const auto result = client->Get(bootstrapPath, authorised());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

TEST_F(DevServerTest, BootstrapDescribesTheDemoUser)
{
    server->acceptToken(token);
    const auto result = client->Get(bootstrapPath, authorised());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    const ordered_json body = bodyJSON(result);

    EXPECT_EQ(body["profile"]["id"], "demo-user");
    EXPECT_EQ(body["profile"]["firstName"], "Demo");
    EXPECT_EQ(body["profile"]["lastName"], "User");
    EXPECT_EQ(body["profile"]["email"], "demo@keldra.local");
    // The check uses contains because the body is const, and operator[] on a const object requires
    // the key to exist.
    EXPECT_FALSE(body["profile"].contains("picture")); // absent values are left out, not null
    EXPECT_EQ(body["threadCount"], 3);
    EXPECT_EQ(body["config"], ordered_json::object());
    EXPECT_EQ(body["appMinVersion"], "1.0.0");

    ASSERT_TRUE(body["recents"].is_array());
    ASSERT_FALSE(body["recents"].empty());
    // Matches the whole text, with exactly three decimals and a Z, such as
    // 2025-01-02T03:04:05.678Z. A zone offset or missing milliseconds fails.
    const std::regex internetDate(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const auto& recent : body["recents"]) {
        EXPECT_TRUE(recent["type"].is_string());
        EXPECT_TRUE(recent["id"].is_string());
        EXPECT_TRUE(recent["isFavorite"].is_boolean());
        EXPECT_TRUE(std::regex_match(recent["updatedAt"].get<std::string>(), internetDate));
        for (const auto& [key, value] : recent.items())
            EXPECT_FALSE(value.is_null()) << key;
    }
}

TEST_F(DevServerTest, EntityTagAnswersAMatchingRevalidationWith304)
{
    server->acceptToken(token);
    const auto first = client->Get(bootstrapPath, authorised());
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    ASSERT_TRUE(std::regex_match(tag, std::regex(R"("[0-9a-f]+")"))) << tag;

    const auto again = client->Get(bootstrapPath, authorised());
    ASSERT_TRUE(again);
    // The tag has to stay the same while the content does, or no revalidation could ever match.
    EXPECT_EQ(again->get_header_value("ETag"), tag);

    const auto revalidated = client->Get(bootstrapPath, authorised({{"If-None-Match", tag}}));
    ASSERT_TRUE(revalidated);
    EXPECT_EQ(revalidated->status, 304);
    EXPECT_TRUE(revalidated->body.empty());

    // A well-formed tag that does not match gets the full reply again, identical to the first.
    const auto stale = client->Get(bootstrapPath, authorised({{"If-None-Match", "\"0123\""}}));
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 200);
    EXPECT_EQ(stale->body, first->body);
}

// Splits at CR, LF and CRLF, as an event-stream reader must.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        // Takes CRLF as one ending: "a\r\nb" gives "a" and "b", where without the skip an empty
        // line would appear between them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        result.push_back(std::exchange(line, {}));
    }
    // Text after the last line ending still counts as a line, but a text that ends with a line
    // ending adds no empty one.
    if (!line.empty())
        result.push_back(line);
    return result;
}

TEST_F(DevServerTest, GenerationStreamsEventsInPiecesWithEveryLineEnding)
{
    server->acceptToken(token);
    std::vector<std::string> pieces;
    // A hand-built request is used because its content receiver sees the body piece by piece as it
    // arrives. The body then has to be collected here, as the result does not hold it.
    httplib::Request request;
    request.method = "POST";
    request.path = generatePath;
    request.headers = authorised({{"Accept", "text/event-stream"}, {"Accept-Encoding", "gzip, deflate"},
        {"Content-Type", "application/json"}});
    request.body = generationBody("asset-1");
    // Counts pieces for the writer thread, which must not touch the vector itself while the
    // receiver is appending to it.
    std::atomic<std::size_t> received{0};
    request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
        pieces.emplace_back(data, size);
        ++received;
        return true;
    };
    // The stream follows the writing, which the test moves on once the last step has arrived (or
    // after a pause), so that a loaded machine cannot fold several steps into one read.
    std::atomic<bool> ended{false};
    std::thread writer([&] {
        std::size_t seen = 0;
        auto last = std::chrono::steady_clock::now();
        while (!ended) {
            // This local hides the fixture's clock of the same name. Pauses are measured in steady
            // time, which the test clock does not affect.
            const auto now = std::chrono::steady_clock::now();
            // Advances one step when the count has changed since the last look, or after 200 ms of
            // silence. The pause also gets the stream going if nothing has arrived yet.
            if (received != seen || now - last > std::chrono::milliseconds(200)) {
                seen = received;
                last = now;
                server->advanceGenerations();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto result = client->send(request);
    // The thread must be told to end and be joined before the first ASSERT, since returning with a
    // joinable thread would terminate the whole program.
    ended = true;
    writer.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/event-stream");
    // The request offers gzip and deflate, yet the stream must arrive uncompressed.
    EXPECT_FALSE(result->has_header("Content-Encoding"));

    EXPECT_GE(pieces.size(), 3u);
    std::string stream;
    for (const std::string& piece : pieces)
        stream += piece;
    // The three searches look for CRLF, for an LF without a CR before it and for a CR without an
    // LF after it, so a client is exercised on every ending.
    EXPECT_NE(stream.find("\r\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(stream, std::regex("[^\r]\n")));
    EXPECT_TRUE(std::regex_search(stream, std::regex("\r[^\n]")));

    std::vector<std::string> types;
    for (const std::string& line : lines(stream)) {
        if (!line.starts_with("data:"))
            continue;
        // Cuts off the five characters of "data:". A space after them does no harm, as JSON allows
        // leading whitespace.
        const ordered_json event = ordered_json::parse(line.substr(5));
        types.push_back(event["type"]);
        if (event["type"] == "started") {
            EXPECT_EQ(event["assetId"], "asset-1");
        } else if (event["type"] == "asset") {
            EXPECT_EQ(event["asset"]["id"], "asset-1");
        }
    }
    // Acceptance, start and two steps, then one step per written paragraph, then the end.
    const std::size_t paragraphs = keldra::devserver::draftParagraphs({"document", "Write the brief", ""}).size();
    // With four paragraphs, for example, this makes ten events: four opening ones, four steps,
    // then asset and done. The type and title given to draftParagraphs must match those in
    // generationBody, or the counts may differ.
    std::vector<std::string> expected{"step", "started", "step", "step"};
    expected.insert(expected.end(), paragraphs, "step");
    expected.insert(expected.end(), {"asset", "done"});
    EXPECT_EQ(types, expected);

    const auto unreadable = client->Post(generatePath, authorised(), "{\"taskId\":\"t1\"}", "application/json");
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->status, 400);
}

TEST_F(DevServerTest, ScriptedStatusAppliesOnceThenRoutesAnswer)
{
    server->acceptToken(token);
    Fault unavailable;
    unavailable.status = 503;
    unavailable.body = R"({"message":"Try later","code":"UNAVAILABLE","retryable":true})";
    // The last argument is how many requests the fault applies to. Both are used up by the loop
    // below, so the third request reaches the route.
    server->failNext("GET", bootstrapPath, unavailable, 2);
    Fault conflict;
    conflict.status = 409;
    server->failNext("PUT", "/no/route/here", conflict);

    for (int i = 0; i < 2; ++i) {
        const auto failed = client->Get(bootstrapPath); // the fault comes before authorisation
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->status, 503);
        EXPECT_EQ(failed->body, unavailable.body);
    }
    const auto recovered = client->Get(bootstrapPath, authorised());
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->status, 200);

    // The fault was queued without a query and still matches, so only method and path count. It
    // also applies to a path that has no route.
    const auto routeless = client->Put("/no/route/here?x=1", "", "text/plain");
    ASSERT_TRUE(routeless);
    EXPECT_EQ(routeless->status, 409);
}

TEST_F(DevServerTest, TruncatedRepliesFailInTheClient)
{
    server->acceptToken(token);
    Fault truncated;
    truncated.truncateBody = true;
    server->failNext("GET", bootstrapPath, truncated);
    server->failNext("POST", generatePath, truncated);

    const auto body = client->Get(bootstrapPath, authorised());
    // A result is false when the exchange itself failed, as opposed to a complete reply with an
    // error status.
    EXPECT_FALSE(body);

    // The pieces are kept outside the result, because a failed send returns no response to look
    // into.
    std::string received;
    httplib::Request request;
    request.method = "POST";
    request.path = generatePath;
    request.headers = authorised({{"Content-Type", "application/json"}});
    request.body = generationBody("asset-2");
    request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
        received.append(data, size);
        return true;
    };
    const auto stream = client->send(request);
    EXPECT_FALSE(stream);
    EXPECT_NE(received.find("started"), std::string::npos);
    // The quotes are part of the search, so the word inside a longer text would not count as the
    // closing event.
    EXPECT_EQ(received.find("\"done\""), std::string::npos);

    const auto recovered = client->Get(bootstrapPath, authorised());
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->status, 200);
}

TEST_F(DevServerTest, DelayedRequestsAnswerNormallyAndStopEndsTheWait)
{
    server->acceptToken(token);
    Fault brief;
    brief.delay = std::chrono::milliseconds(1);
    server->failNext("GET", bootstrapPath, brief);
    const auto delayed = client->Get(bootstrapPath, authorised());
    ASSERT_TRUE(delayed);
    EXPECT_EQ(delayed->status, 200);
    EXPECT_EQ(bodyJSON(delayed)["profile"]["id"], "demo-user");

    Fault endless;
    endless.delay = std::chrono::hours(1);
    server->failNext("GET", bootstrapPath, endless);
    // Removes the record of the brief request above. Otherwise the wait below would be over at
    // once, before the pending request had arrived.
    server->clearRequests();
    auto pending = std::async(std::launch::async, [this] { return client->Get(bootstrapPath, authorised()); });
    // The request is recorded before its delay has passed, which is how the test knows that the
    // server is holding it.
    ASSERT_TRUE(keldra::test::waitUntil([this] { return !server->requests("GET", bootstrapPath).empty(); }));
    EXPECT_NE(pending.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    server->stop();
    const auto interrupted = pending.get();
    // Stopping may cut the connection or answer 503, and either is accepted. The null check comes
    // first so that a missing result is not dereferenced.
    EXPECT_TRUE(!interrupted || interrupted->status == 503);
}

TEST_F(DevServerTest, SignedUploadStoresTheObject)
{
    // The space and the plus sign must survive the trip through the address, as the object is
    // looked up under the plain path afterwards.
    const std::string objectPath = "recordings/2025/a b+c.m4a";
    const std::string target = storageTarget(objectPath);
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end: two control bytes, seven letters and 0xff make ten.
    const std::string bytes("\x00\x01payload\xff", 10);

    const auto put = client->Put(target.c_str(), bytes, "audio/mp4");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200);
    EXPECT_EQ(server->storedObject(objectPath), bytes);

    // The same signed address also reads the object back, with the content type it was uploaded
    // with.
    const auto get = client->Get(target.c_str());
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->body, bytes);
    EXPECT_EQ(get->get_header_value("Content-Type"), "audio/mp4");
}

TEST_F(DevServerTest, UploadsWithoutAValidSignatureOrWithAnUnsafePathAreRefused)
{
    const std::string target = storageTarget("uploads/one.bin");
    // Keeps the question mark, so the query can be appended directly to another path.
    const std::string query = target.substr(target.find('?'));
    std::string forged = target;
    // Swaps the last character of the signature for one that surely differs: a 0 becomes 1 and
    // anything else becomes 0.
    forged.back() = forged.back() == '0' ? '1' : '0';
    const std::string expiredTarget = storageTarget("uploads/two.bin");

    struct Case {
        const char* name;
        std::string target;
        int status;
    };
    // The last two rows expect 400 although their signature belongs to another path, so a
    // malformed path is refused before the signature is judged. The dots are percent-encoded to
    // show that the check sees the decoded path.
    const std::vector<Case> cases{
        {"forged signature", forged, 403},
        {"no signature", "/storage/uploads/one.bin", 403},
        {"signature of another path", "/storage/uploads/other.bin" + query, 403},
        {"dot-dot segment", "/storage/uploads/%2E%2E/one.bin" + query, 400},
        {"empty segment", "/storage/uploads//one.bin" + query, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = client->Put(c.target.c_str(), "data", "text/plain");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
    }

    // The address was signed before this jump and is otherwise untouched, so only its age can
    // cause the 403.
    now = now.load() + std::chrono::minutes(16);
    const auto expired = client->Put(expiredTarget.c_str(), "data", "text/plain");
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 403);

    // A refusal must also leave nothing behind in storage.
    EXPECT_FALSE(server->storedObject("uploads/one.bin"));
    EXPECT_FALSE(server->storedObject("uploads/two.bin"));
    EXPECT_THROW(server->makeUploadURL("../escape"), std::invalid_argument);
    EXPECT_THROW(server->makeUploadURL("/absolute"), std::invalid_argument);
}

TEST_F(DevServerTest, RecordsEveryRequestWithHeadersAndBody)
{
    const auto result = client->Post(
        "/api/some%20thing?a=1&b=%20", {{"X-Trace", "t-1"}}, R"({"hello":"world"})", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);

    // The path is recorded decoded, so it is looked up with a real space, while the query below
    // keeps its %20. The request is recorded even though it was answered with 401.
    const auto recorded = server->requests("POST", "/api/some thing");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].query, "a=1&b=%20");
    EXPECT_EQ(recorded[0].body, R"({"hello":"world"})");
    // Header names are found regardless of case, and a header the client did not send, like
    // REMOTE_ADDR below, yields nothing.
    EXPECT_EQ(recorded[0].header("x-trace"), "t-1");
    EXPECT_EQ(recorded[0].header("CONTENT-TYPE"), "application/json");
    EXPECT_FALSE(recorded[0].header("REMOTE_ADDR"));
    EXPECT_EQ(server->requests().size(), 1u);

    server->clearRequests();
    EXPECT_TRUE(server->requests().empty());
}

} // namespace
