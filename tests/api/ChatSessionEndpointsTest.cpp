#include "api/APIError.h"
#include "api/catalog/ChatSessionEndpoints.h"
#include "core/JsonCoder.h"
#include "devserver/ShapeLog.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <functional>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

// The values must agree with the "reading" object in attachedBody, which the request test compares
// as text.
RepositoryReadingReport repositoryReading()
{
    return {QStringLiteral("github.com/acme/app"), QStringLiteral("main"), QStringLiteral("abc123"), QStringLiteral("tree9")};
}

// The last member is the report's "why". Left empty here, it does not appear in the body at all,
// as attachedBody shows.
CodingAgentSessionReport attached(const QString& workerId)
{
    return {QStringLiteral("attached"), workerId, repositoryReading(), std::nullopt};
}

// Compared with the sent body character by character, so key order and the lack of whitespace
// count. The worker id "w 1" keeps its plain space here, because JSON text is not percent-encoded
// as a query is.
const char* const attachedBody =
    R"({"state":"attached","workerId":"w 1","reading":{"identity":"github.com/acme/app","branch":"main",)"
    R"("commit":"abc123","treeFingerprint":"tree9"}})";


class ChatSessionEndpointsTest : public ::testing::Test {
protected:
    // The stand-in reports only on chats it has: these are.
    void SetUp() override
    {
        // "chat 1?x" is the plain form of the id, the same one the request test passes in. A new
        // test that reports on another chat has to add its id here.
        for (const char* id : {"chat 1?x", "c1", "c2", "conv-7"})
            backend.server().shapeLog().upsert("demo-user", "Conversation", {{"id", id}, {"name", "Chat"}, {"type", "chat"}});
    }

    // Reads the whole skills list for the mac platform and picks out the entry with id "coding".
    // The result is empty when the list has no such entry; callers that use value() then fail with
    // an exception, the others assert first.
    std::optional<ChatSkillState> codingSkill(std::optional<QString> conversationId, std::optional<QString> assetId,
        ChatSkillSurface surface = ChatSkillSurface::chat)
    {
        const auto response = runTask(endpoints.chatSkills(surface, ChatSkillPlatform::mac, conversationId, assetId));
        for (const ChatSkillState& skill : response.skills) {
            if (skill.id == "coding")
                return skill;
        }
        return std::nullopt;
    }

    TestBackend backend;
    // Has to stay below backend: members are built in the order of declaration, and this one takes
    // its client from the finished backend.
    const ChatSessionEndpoints endpoints{backend.client()};
};

// Each row pairs one call with the complete request it must produce. Optional arguments that are
// empty have to vanish from the request, not show up as empty or null values.
TEST_F(ChatSessionEndpointsTest, RequestsFollowTheCatalog)
{
    struct Row {
        const char* name;
        // Takes the endpoints as a parameter, so the lambdas in the table need no captures.
        std::function<void(const ChatSessionEndpoints&)> call;
        std::string method;
        // Compared in decoded form, unlike the query: the id "chat 1?x" appears here as it was
        // passed in.
        std::string path;
        // Compared in encoded form. The worker "worker 1&x=y" must arrive as "worker%201%26x%3Dy";
        // with a bare "&" the server would read a second parameter named x.
        std::string query;
        std::string body;
    };
    const std::vector<Row> rows = {
        // "?" and " " inside an identifier are percent-encoded: the stand-in sees one path segment and no query.
        {"ask with a worker", [](const ChatSessionEndpoints& c) { runTask(c.askChatSession(QStringLiteral("chat 1?x"), attached(QStringLiteral("w 1")))); },
            "POST", "/api/private/mobile/chat/chat 1?x/ask-session", "", attachedBody},
        {"ask without a worker",
            [](const ChatSessionEndpoints& c) {
                // Members in order are state, worker, reading and why. The two empty ones leave no
                // key behind, so the body holds just "state" and "why".
                runTask(c.askChatSession(QStringLiteral("c2"),
                    {QStringLiteral("not_ready"), std::nullopt, std::nullopt, QStringLiteral("folder_missing")}));
            },
            "POST", "/api/private/mobile/chat/c2/ask-session", "", R"({"state":"not_ready","why":"folder_missing"})"},
        {"end chat without a worker", [](const ChatSessionEndpoints& c) { runTask(c.endChatSession(QStringLiteral("c2"), std::nullopt)); },
            "DELETE", "/api/private/mobile/chat/c2/ask-session", "", ""},
        {"end chat with a worker", [](const ChatSessionEndpoints& c) { runTask(c.endChatSession(QStringLiteral("c2"), QStringLiteral("worker 1&x=y"))); },
            "DELETE", "/api/private/mobile/chat/c2/ask-session", "workerId=worker%201%26x%3Dy", ""},
        {"asset report", [](const ChatSessionEndpoints& c) { runTask(c.assetCodingAgentSession(QStringLiteral("asset 1?x"), attached(QStringLiteral("w 1")))); },
            "POST", "/api/private/mobile/assets/asset 1?x/coding-agent-session", "", attachedBody},
        {"end asset session", [](const ChatSessionEndpoints& c) { runTask(c.endAssetCodingAgentSession(QStringLiteral("asset-1"), QStringLiteral("w1"))); },
            "DELETE", "/api/private/mobile/assets/asset-1/coding-agent-session", "workerId=w1", ""},
        {"end asset session without a worker",
            [](const ChatSessionEndpoints& c) { runTask(c.endAssetCodingAgentSession(QStringLiteral("asset-1"), std::nullopt)); },
            "DELETE", "/api/private/mobile/assets/asset-1/coding-agent-session", "", ""},
        {"document skills with an asset",
            [](const ChatSessionEndpoints& c) { runTask(c.chatSkills(ChatSkillSurface::document, ChatSkillPlatform::mac, std::nullopt, QStringLiteral("asset 1"))); },
            "GET", "/api/private/mobile/chat/skills", "surface=document&platform=mac&assetId=asset%201", ""},
        {"chat skills with both ids",
            [](const ChatSessionEndpoints& c) {
                // With both ids present, conversationId comes before assetId; the text comparison
                // fixes that order. The "&" in "c&1" becomes "%26".
                runTask(c.chatSkills(ChatSkillSurface::chat, ChatSkillPlatform::iphone, QStringLiteral("c&1"), QStringLiteral("a1")));
            },
            "GET", "/api/private/mobile/chat/skills", "surface=chat&platform=iphone&conversationId=c%261&assetId=a1", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the log would still hold the requests of earlier rows, and the count of one
        // would fail from the second row on.
        backend.server().clearRequests();
        row.call(endpoints);
        const auto requests = backend.server().requests();
        // An assertion, not an expectation, because the lines below index the first request. Its
        // failure ends the test, leaving later rows unrun.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, row.method);
        EXPECT_EQ(requests[0].path, row.path);
        EXPECT_EQ(requests[0].query, row.query);
        EXPECT_EQ(requests[0].body, row.body);
        EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-initial");
    }
}

// A reply cut off midway leaves it open whether the server carried out the request. Repeating a
// read does no harm, so the skills read is sent again; the POST and DELETE calls go out once and
// report a network error.
TEST_F(ChatSessionEndpointsTest, OnlyTheSkillsReadIsResent)
{
    backend.server().failNext("GET", "/api/private/mobile/chat/skills", truncatedReply(R"({"state":"attached"})"));
    EXPECT_EQ(runTask(endpoints.chatSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac, std::nullopt, std::nullopt)).skills.size(), 11u);
    EXPECT_EQ(backend.server().requests("GET", "/api/private/mobile/chat/skills").size(), 2u);

    struct Row {
        const char* method;
        const char* path;
        std::function<void()> call;
    };
    const std::vector<Row> changes = {
        {"POST", "/api/private/mobile/chat/c1/ask-session", [&] { runTask(endpoints.askChatSession(QStringLiteral("c1"), attached(QStringLiteral("w")))); }},
        {"DELETE", "/api/private/mobile/chat/c1/ask-session", [&] { runTask(endpoints.endChatSession(QStringLiteral("c1"), std::nullopt)); }},
        {"POST", "/api/private/mobile/assets/a1/coding-agent-session",
            [&] { runTask(endpoints.assetCodingAgentSession(QStringLiteral("a1"), attached(QStringLiteral("w")))); }},
        {"DELETE", "/api/private/mobile/assets/a1/coding-agent-session",
            [&] { runTask(endpoints.endAssetCodingAgentSession(QStringLiteral("a1"), QStringLiteral("w"))); }},
    };
    for (const Row& row : changes) {
        backend.server().failNext(row.method, row.path, truncatedReply(R"({"state":"attached"})"));
        EXPECT_EQ(apiErrorKind(row.call), APIError::Kind::networkError) << row.method << ' ' << row.path;
        // The count is taken per method and path, since the POST and DELETE on chat c1 share one
        // path.
        EXPECT_EQ(backend.server().requests(row.method, row.path).size(), 1u) << row.method << ' ' << row.path;
    }
}

TEST_F(ChatSessionEndpointsTest, RepliesDecodeAsTheirRecords)
{
    const auto sessionReply = runTask(endpoints.assetCodingAgentSession(QStringLiteral("a1"), attached(QStringLiteral("w1"))));
    // The parentheses around the expected value are needed: the preprocessor would otherwise split
    // the macro's arguments at the commas inside the braces.
    EXPECT_EQ(sessionReply,
        (CodingAgentSessionReply{QStringLiteral("attached"), QStringLiteral("w1"), QStringLiteral("asset-run-1"), QStringLiteral("1")}));

    const char* const path = "/api/private/mobile/chat/c1/ask-session";
    backend.server().failNext("POST", path, scriptedReply(200, R"({"runId":"r1"})"));
    EXPECT_EQ(apiErrorKind([&] { runTask(endpoints.askChatSession(QStringLiteral("c1"), attached(QStringLiteral("w")))); }),
        APIError::Kind::decodingError);

    // Ending a session takes nothing from the reply, so any of these JSON values will do, even
    // "ended" as false. An empty body is not JSON and still fails, as the step after the loop
    // checks.
    for (const char* wellFormed : {"{}", "[]", "null", R"({"ended":false})"}) {
        backend.server().failNext("DELETE", path, scriptedReply(200, wellFormed));
        EXPECT_NO_THROW(runTask(endpoints.endChatSession(QStringLiteral("c1"), std::nullopt))) << wellFormed;
    }
    backend.server().failNext("DELETE", path, scriptedReply(200, ""));
    EXPECT_EQ(apiErrorKind([&] { runTask(endpoints.endChatSession(QStringLiteral("c1"), std::nullopt)); }),
        APIError::Kind::decodingError);

    // One entry with the status "pending" makes the whole read throw; the entry is not dropped or
    // given a default status.
    backend.server().failNext("GET", "/api/private/mobile/chat/skills",
        scriptedReply(200, R"({"skills":[{"id":"a","command":"a","title":"A","description":"d","kind":"prompt","status":"pending"}]})"));
    EXPECT_EQ(apiErrorKind([&] { runTask(endpoints.chatSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac, std::nullopt, std::nullopt)); }),
        APIError::Kind::decodingError);
}

// Follows one chat through a claim, a refused end, a real end, a second claim and a not-ready
// report. The steps build on each other: the run number and revision expected later depend on the
// claims made before, so reordering or adding a claim changes them.
TEST_F(ChatSessionEndpointsTest, StandInKeepsTheHoldingWorkerUntilItEnds)
{
    const QString chat = QStringLiteral("conv-7");
    EXPECT_EQ(runTask(endpoints.askChatSession(chat, attached(QStringLiteral("w1")))).runId, "chat-run-1");
    EXPECT_EQ(runTask(endpoints.askChatSession(chat, attached(QStringLiteral("w1")))).runId, "chat-run-1")
        << "the same worker and reading keep their run";
    // The session shows up in the skills list as well: "coding" is ready and names the holding
    // worker as its device.
    auto skill = codingSkill(chat, std::nullopt);
    ASSERT_TRUE(skill);
    EXPECT_EQ(skill->status, ChatSkillState::Status::ready);
    EXPECT_EQ(skill->device, "w1");

    // The call for the wrong worker returns without an error, so only the skills read that follows
    // can tell that the session is still held.
    runTask(endpoints.endChatSession(chat, QStringLiteral("w2")));
    EXPECT_EQ(codingSkill(chat, std::nullopt).value().status, ChatSkillState::Status::ready) << "another worker cannot end it";
    runTask(endpoints.endChatSession(chat, QStringLiteral("w1")));
    skill = codingSkill(chat, std::nullopt);
    ASSERT_TRUE(skill);
    EXPECT_EQ(skill->status, ChatSkillState::Status::needsSetup);

    // Numbering goes on after an end: the first claim had run 1, so this one gets run 2 and
    // revision "2", not 1 again.
    const auto next = runTask(endpoints.askChatSession(chat, attached(QStringLiteral("w2"))));
    EXPECT_EQ(next.workerId, "w2");
    EXPECT_EQ(next.runId, "chat-run-2");
    EXPECT_EQ(next.revision, "2");

    // Worker w2 still holds the session here. The not-ready report needs no end call before it:
    // the reply carries just the state, and the skill falls back to needing setup with the
    // report's "why" as its reason.
    const auto notReady = runTask(endpoints.askChatSession(
        chat, {QStringLiteral("not_ready"), std::nullopt, std::nullopt, QStringLiteral("checkout_changed")}));
    EXPECT_EQ(notReady, (CodingAgentSessionReply{QStringLiteral("not_ready")}));
    skill = codingSkill(chat, std::nullopt);
    ASSERT_TRUE(skill);
    EXPECT_EQ(skill->status, ChatSkillState::Status::needsSetup);
    EXPECT_EQ(skill->reason, "checkout_changed");
    EXPECT_EQ(skill->action, "settings/codebase");

    // Sessions of a chat and of an asset with the same id are apart.
    EXPECT_EQ(codingSkill(std::nullopt, chat, ChatSkillSurface::document).value().reason, "no_session");
}

TEST_F(ChatSessionEndpointsTest, StandInListsTheSkillsOfEachSurface)
{
    struct Row {
        ChatSkillSurface surface;
        ChatSkillPlatform platform;
        // Compared as a vector, so the order of the skills is checked along with their presence.
        std::vector<QString> ids;
        ChatSkillState::Status coding;
    };
    const std::vector<Row> rows = {
        {ChatSkillSurface::chat, ChatSkillPlatform::mac,
            {"skills", "coding", "python", "catchup", "owed", "prep", "recap", "find", "draft", "email", "research"},
            ChatSkillState::Status::needsSetup},
        {ChatSkillSurface::document, ChatSkillPlatform::iphone,
            {"skills", "coding", "python", "tighten", "critique", "summarize"}, ChatSkillState::Status::notHere},
    };
    // No chat or asset is named, so no session can make "coding" ready. The two rows differ in
    // both surface and platform.
    for (const Row& row : rows) {
        const auto response = runTask(endpoints.chatSkills(row.surface, row.platform, std::nullopt, std::nullopt));
        std::vector<QString> ids;
        for (const ChatSkillState& skill : response.skills)
            ids.push_back(skill.id);
        EXPECT_EQ(ids, row.ids);
        // Index 1 is "coding" in both lists. at() throws on a shorter list, where operator[] would
        // be undefined.
        EXPECT_EQ(response.skills.at(1).status, row.coding);
    }

    // An object without "skills" is an error, not an empty list.
    backend.server().failNext("GET", "/api/private/mobile/chat/skills", scriptedReply(200, "{}"));
    EXPECT_EQ(apiErrorKind([&] { codingSkill(std::nullopt, std::nullopt); }), APIError::Kind::decodingError);
}

TEST_F(ChatSessionEndpointsTest, StandInRefusesIncompleteReports)
{
    const CodingAgentSessionReport noReading{QStringLiteral("attached"), QStringLiteral("w1"), std::nullopt, std::nullopt};
    const CodingAgentSessionReport noWorker{QStringLiteral("attached"), std::nullopt, repositoryReading(), std::nullopt};
    for (const auto& report : {noReading, noWorker}) {
        try {
            runTask(endpoints.askChatSession(QStringLiteral("c1"), report));
            // Reached only when the call did not throw. An exception of another type passes the
            // handler below and fails the test too.
            ADD_FAILURE() << "an attached report needs its worker and reading";
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), APIError::Kind::serverError);
            EXPECT_EQ(error.statusCode(), 400);
        }
    }
}

} // namespace
