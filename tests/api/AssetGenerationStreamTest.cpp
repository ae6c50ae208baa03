/*
 * Tests how generateAsset turns a server's event stream into a result. Most cases script the
 * complete stream as a 200 reply, run the call and compare the acknowledgment or exception with an
 * expected one; the rest use the development server's own answers or a dropped connection. A plain
 * request settles at the started event, while a grounded one, which carries a codebase context,
 * goes on until a later event decides. The chosen model is kept in shared Defaults, so the fixture
 * clears it after each test.
 */
#include "api/APIError.h"
#include "api/catalog/GenerationEndpoints.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationRefusal.h"
#include "api/models/AssetsResponse.h"
#include "core/Defaults.h"
#include "core/JsonCoder.h"
#include "platform/URLError.h"
#include "support/FaultServer.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

constexpr char generatePath[] = "/api/private/mobile/assets/generate";
// The Defaults entry holding the user's stored model choice, used when a request names no model.
const QString modelKey = QStringLiteral("keldra_selected_chat_model");

// A reading without a branch, so the tests also cover how the missing value is written.
CodebaseReadingPayload reading()
{
    return {QStringLiteral("github.com/acme/app"), std::nullopt, QStringLiteral("abc123"), QStringLiteral("tree9")};
}

// Builds the same request each time; grounded adds the codebase context, which changes when the
// call may return.
AssetGenerateRequest generationRequest(bool grounded = false)
{
    AssetGenerateRequest request{QStringLiteral("a1"), QStringLiteral("t1"), QStringLiteral("x1"),
        QStringLiteral("document"), QStringLiteral("Write the brief")};
    if (grounded)
        request.codebase = CodebaseGenerationContext{QStringLiteral("w1"), reading(), QStringLiteral("m3")};
    return request;
}

// Uses the fault mechanism to script a successful reply: status 200 with the event stream content
// type and the given bytes.
Fault eventStream(std::string body)
{
    Fault fault;
    fault.status = 200;
    fault.contentType = "text/event-stream";
    fault.body = std::move(body);
    return fault;
}

// Ends with a single line feed and no blank line, because the reader is expected to act on each
// data line by itself.
std::string data(const std::string& event)
{
    return "data: " + event + "\n";
}

// How a call ended, in one comparable line: "ack a1", "ack a1 finished", "ended a1", "ended -",
// "refused message|code|asset".
std::string outcomeOf(const GenerationEndpoints& generation, const AssetGenerateRequest& request)
{
    // Only the two generation exceptions become text. An exception of another type leaves this
    // function and fails the test that called it.
    try {
        const AssetGenerationAcknowledgment ack = runTask(generation.generateAsset(request));
        std::string text = "ack " + ack.assetID.toStdString();
        if (ack.workflow)
            text += " workflow " + ack.workflow->workflowID.toStdString();
        return ack.alreadyFinished ? text + " finished" : text;
    } catch (const AssetGenerationError& error) {
        // A dash stands for a missing id, so "ended -" means the stream finished before any asset
        // was named.
        return "ended " + error.assetID().value_or(QStringLiteral("-")).toStdString();
    } catch (const AssetGenerationRefusal& refusal) {
        return "refused " + refusal.message().toStdString() + "|" + refusal.code().value_or(QStringLiteral("-")).toStdString()
            + "|" + refusal.assetID().value_or(QStringLiteral("-")).toStdString();
    }
}

class AssetGenerationStreamTest : public ::testing::Test {
protected:
    // The stored choice outlives the fixture object, so without this it would decide the model
    // sent by later tests.
    void TearDown() override { Defaults::shared().remove(modelKey); }

    // Body of the latest generation request, or a null value when none was sent.
    json::Json lastBody()
    {
        const auto requests = backend.server().requests("POST", generatePath);
        return requests.empty() ? json::Json() : json::parse(QByteArray::fromStdString(requests.back().body));
    }

    TestBackend backend;
};

TEST_F(AssetGenerationStreamTest, SendsOneEventStreamPostAndReturnsAtTheStartedEvent)
{
    // Without a codebase the started event is enough: the id is returned with no workflow and not
    // marked as finished.
    const AssetGenerationAcknowledgment ack = runTask(GenerationEndpoints(backend.client()).generateAsset(generationRequest()));
    EXPECT_EQ(ack, (AssetGenerationAcknowledgment{QStringLiteral("a1"), std::nullopt, false}));

    const auto requests = backend.server().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, generatePath);
    EXPECT_EQ(requests[0].query, "");
    EXPECT_EQ(requests[0].header("Accept"), "text/event-stream");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-initial");
    // Compared as text, so the order of members is fixed. With nothing stored or requested the
    // default model is filled in, and the absent codebase is left out entirely, not sent as null.
    EXPECT_EQ(requests[0].body,
        R"({"assetId":"a1","taskId":"t1","actionId":"x1","actionType":"document","actionTitle":"Write the brief",)"
        R"("model":"gpt-6-sol"})");
}

TEST_F(AssetGenerationStreamTest, ModelComesFromTheRequestOrTheStoredChoiceThroughTheAliases)
{
    struct Case {
        std::optional<QString> stored;
        std::optional<QString> requested;
        std::string sent;
    };
    // A stored choice is mapped before sending: "claude-haiku-4-6" goes out as "claude-haiku-4-5".
    // The last row shows that a model named in the request wins over the stored one and is sent
    // exactly as given, even though the same name would be mapped if it were stored.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "gpt-6-sol"},
        {QStringLiteral("claude-sonnet-4-6-20260414"), std::nullopt, "claude-sonnet-4-6"},
        {QStringLiteral("claude-haiku-4-6"), std::nullopt, "claude-haiku-4-5"},
        {QStringLiteral("gemini-3-pro-preview"), std::nullopt, "gemini-3-pro-preview"},
        {QStringLiteral("gpt-6-luna"), QStringLiteral("claude-haiku-4-6"), "claude-haiku-4-6"},
    };
    int made = 0;
    for (const Case& c : cases) {
        // The entry keeps its value between rows, so a row without a stored choice has to remove
        // it explicitly.
        if (c.stored)
            Defaults::shared().setString(modelKey, *c.stored);
        else
            Defaults::shared().remove(modelKey);
        AssetGenerateRequest request = generationRequest();
        // Each generation names a document of its own, as the program's do.
        request.assetId = QStringLiteral("model-case-%1").arg(++made);
        request.model = c.requested;
        runTask(GenerationEndpoints(backend.client()).generateAsset(request));
        EXPECT_EQ(lastBody().value("model", ""), c.sent) << c.stored.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST_F(AssetGenerationStreamTest, GroundedGenerationReturnsTheWorkflowThatStarted)
{
    // A grounded call does not return at the started event; it waits for the workflow and passes
    // its ids and reading back.
    const AssetGenerationAcknowledgment ack = runTask(GenerationEndpoints(backend.client()).generateAsset(generationRequest(true)));
    const WorkflowStartAcknowledgment workflow{
        QStringLiteral("a1"), QStringLiteral("wf-a1"), QStringLiteral("m3"), QStringLiteral("w1"), reading()};
    EXPECT_EQ(ack, (AssetGenerationAcknowledgment{QStringLiteral("a1"), workflow, false}));
    // Inside the reading the missing branch is written as an explicit null, unlike the codebase
    // member, which is omitted when absent.
    EXPECT_EQ(json::serialize(lastBody()["codebase"]),
        R"({"workerId":"w1","expectedReading":{"identity":"github.com/acme/app","branch":null,"commit":"abc123",)"
        R"("treeFingerprint":"tree9"},"missionRevision":"m3"})");
}

TEST_F(AssetGenerationStreamTest, StreamSettlesAtItsFirstDecidingLine)
{
    const std::string started = data(R"({"type":"started","assetId":"a1"})");
    const std::string done = data(R"({"type":"done"})");
    struct Case {
        const char* name;
        bool grounded;
        std::string body;
        std::string outcome;
    };
    // For a plain request started decides, so the error after it in the first row is never seen. A
    // grounded one only remembers the id: done or stopped then gives "finished", workflow_started
    // gives the workflow, an error gives a refusal, and the end of the stream gives "ended a1".
    // Events that decide nothing, or cannot be parsed, are skipped. With a lone CR both events
    // form one line that is not valid JSON, so the started event is lost.
    const std::vector<Case> cases = {
        {"started returns before the rest is read", false, started + data(R"({"type":"error"})"), "ack a1"},
        {"grounded: started then done", true, started + done, "ack a1 finished"},
        {"grounded: started then the end", true, started + "\n", "ended a1"},
        {"last line without a line feed", false, R"(data: {"type":"started","assetId":"a1"})", "ack a1"},
        {"CRLF line endings", false, "event: started\r\n" + started.substr(0, started.size() - 1) + "\r\n\r\n", "ack a1"},
        {"a lone CR does not end a line", false, R"(data: {"type":"step"})" "\r" + started, "ended -"},
        {"a byte that is not UTF-8 reads as U+FFFD", false, data("{\"type\":\"started\",\"assetId\":\"a\xff" "1\"}"),
         "ack a\xef\xbf\xbd" "1"},
        {"blank data, event, id and comment lines", false, "data:   \nevent: started\nid: 7\n: started\n\n", "ended -"},
        {"unknown and malformed events are skipped", false,
         data(R"({"type":"progress"})") + data("{oops") + data(R"({"type":"step","step":"Reading"})") + started,
         "ack a1"},
        {"done before started is ignored", false, done, "ended -"},
        {"stopped without an id or a start is ignored", false, data(R"({"type":"stopped"})"), "ended -"},
        {"grounded: stopped after started", true, started + data(R"({"type":"stopped"})"), "ack a1 finished"},
        {"stopped names its asset", false, data(R"({"type":"stopped","assetId":"a9"})"), "ack a9 finished"},
        {"asset complete", false, data(R"({"type":"asset","asset":{"id":"a2"}})"), "ack a2 finished"},
        {"grounded: workflow started", true,
         started + data(R"({"type":"workflow_started","assetId":"a1","workflowId":"wf9","designRevision":"r",)"
                        R"("worker":{"id":"w1","reading":{"identity":"i","commit":"c","treeFingerprint":"t"}}})"),
         "ack a1 workflow wf9"},
        {"refusal", true, started + data(R"({"type":"error","message":"Quota reached","code":"QUOTA","assetId":"a1"})"),
         "refused Quota reached|QUOTA|a1"},
        {"refusal without a message", false, data(R"({"type":"error"})"), "refused Draft generation failed|-|-"},
        {"empty stream", false, "", "ended -"},
    };
    for (const Case& c : cases) {
        // A scripted reply serves one request, so each row installs its own just before its call.
        backend.server().failNext("POST", generatePath, eventStream(c.body));
        EXPECT_EQ(outcomeOf(GenerationEndpoints(backend.client()), generationRequest(c.grounded)), c.outcome) << c.name;
    }
}

TEST_F(AssetGenerationStreamTest, LinesAreLimitedToOneMebibyte)
{
    constexpr std::size_t limit = 1'048'576;
    const std::string event = R"(data: {"type":"started","assetId":"a2"})";
    // Pads with spaces after the JSON, which a parser ignores, so only the length changes. The
    // size counts the "data: " prefix and must not be below the event's own length, or the
    // unsigned subtraction would wrap around.
    const auto padded = [&](std::size_t size) { return event + std::string(size - event.size(), ' '); };
    const std::string started = data(R"({"type":"started","assetId":"a1"})");
    struct Case {
        const char* name;
        bool grounded;
        std::string body;
        std::string outcome;
    };
    // The limit covers everything before the line feed, including a CR. 1,048,576 bytes plus a CR
    // is one too many and ends the call, while 1,048,575 plus a CR just fits. In the last row the
    // overlong line has no line feed at all, and the id from the earlier started event is still
    // reported.
    const std::vector<Case> cases = {
        {"a line of exactly the limit is handled", false, padded(limit) + "\n", "ack a2"},
        {"one byte more ends the call", false, padded(limit + 1) + "\n", "ended -"},
        {"a CR before the line feed counts", false, padded(limit) + "\r\n", "ended -"},
        {"a line of the limit with its CR", false, padded(limit - 1) + "\r\n", "ack a2"},
        {"the acknowledged id survives", true, started + padded(limit + 1), "ended a1"},
    };
    for (const Case& c : cases) {
        backend.server().failNext("POST", generatePath, eventStream(c.body));
        EXPECT_EQ(outcomeOf(GenerationEndpoints(backend.client()), generationRequest(c.grounded)), c.outcome) << c.name;
    }
}

TEST_F(AssetGenerationStreamTest, TransportAndReadingFailuresPassUnchanged)
{
    // An HTTP error arrives before any stream, so it must surface as the client's own APIError
    // with its status, not as a generation error or refusal.
    Fault refused;
    refused.status = 503;
    refused.body = R"({"message":"Busy","code":"BUSY","retryable":true})";
    backend.server().failNext("POST", generatePath, refused);
    try {
        runTask(GenerationEndpoints(backend.client()).generateAsset(generationRequest()));
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::serverError);
        EXPECT_EQ(error.statusCode(), 503);
    }

    // Bytes of the stream arrive, then the connection drops: the reading error ends the call and
    // nothing is sent again.
    FaultServer dropping(FaultServer::Behaviour::partialReplyThenClose);
    // From here on the client talks to the dropping server, so the count at the end covers this
    // call only.
    backend.pointAt(dropping.baseURL());
    try {
        runTask(GenerationEndpoints(backend.client()).generateAsset(generationRequest()));
        ADD_FAILURE() << "no error";
    } catch (const URLError& error) {
        EXPECT_EQ(error.code(), URLError::Code::networkConnectionLost);
    }
    // One connection means the generation was not started a second time after the stream broke.
    EXPECT_EQ(dropping.connectionCount(), 1);
}

TEST_F(AssetGenerationStreamTest, StandInWritesTheGeneratedDocumentForTheAction)
{
    // No reply is scripted, so the development server handles the request itself and must store a
    // document.
    runTask(GenerationEndpoints(backend.client()).generateAsset(generationRequest()));
    const auto assets = runTask(
        backend.client().get<AssetsResponse>(QStringLiteral("/api/private/mobile/assets?taskId=t1&actionId=x1")));
    ASSERT_EQ(assets.items.size(), 1u);
    EXPECT_EQ(assets.items[0].title, QStringLiteral("Write the brief"));

    // Switches the client to a second user's token. The same query must then find nothing, because
    // documents belong to the user who generated them.
    backend.server().acceptToken("token-other", "demo-user-2");
    backend.tokens->token = QStringLiteral("token-other");
    const auto others = runTask(
        backend.client().get<AssetsResponse>(QStringLiteral("/api/private/mobile/assets?taskId=t1&actionId=x1")));
    EXPECT_TRUE(others.items.empty());
}

TEST_F(AssetGenerationStreamTest, StandInRefusesARequestWithoutAnAsset)
{
    AssetGenerateRequest request = generationRequest();
    // With the asset id emptied the server answers 400, which reaches the caller as an APIError
    // because no event stream was opened.
    request.assetId.clear();
    try {
        runTask(GenerationEndpoints(backend.client()).generateAsset(request));
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error.statusCode(), 400);
    }
}

} // namespace
