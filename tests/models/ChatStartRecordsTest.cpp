/*
 * Checks the JSON of the request that starts a chat and of the replies around it. The request test
 * compares exact text, which fixes both the order of the keys and the absence of unset members.
 * The reply tests go the other way and show that unknown keys and a null optional are tolerated
 * while required members and types are enforced. Encoding a decoded reply must give the same text
 * again.
 */
#include "RecordDecoding.h"

#include "api/Endpoint.h"
#include "api/models/ChatStartRequest.h"
#include "api/models/ChatStartResponse.h"
#include "api/models/ThreadIconLabelResult.h"
#include "api/models/ThreadStatusRefreshState.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(ChatStartRecordsTest, RequestWritesOnlyPresentMembersInOrder)
{
    ChatStartRequest onlyMessage;
    onlyMessage.message = QStringLiteral("Hi");
    // The platform was never set here, yet it is written as mac, so that is the default of a new
    // request.
    EXPECT_EQ(encodeRecord(onlyMessage), R"({"message":"Hi","platform":"mac"})");

    // The model is assigned before the transcript but written after it, since the order comes from
    // the record and not from the assignments.
    ChatStartRequest some = onlyMessage;
    some.model = QStringLiteral("claude-haiku-4-5");
    some.transcriptId = QStringLiteral("mem-1");
    EXPECT_EQ(encodeRecord(some), R"({"message":"Hi","transcriptId":"mem-1","model":"claude-haiku-4-5","platform":"mac"})");

    // The values are given by position, and each text differs from the others, so two swapped
    // fields would show up in the output.
    const ChatStartRequest full{QStringLiteral("m"), QStringLiteral("c"), QStringLiteral("t"), QStringLiteral("d"),
        QStringLiteral("w"), QStringLiteral("n"), QStringLiteral("mo"), QStringLiteral("co"), QStringLiteral("mac"),
        CodingAgentSessionReport{QStringLiteral("busy")}};
    EXPECT_EQ(encodeRecord(full),
        R"({"message":"m","conversationId":"c","transcriptId":"t","draftAssetId":"d","workspaceId":"w",)"
        R"("notebookAccess":"n","model":"mo","command":"co","platform":"mac","askSession":{"state":"busy"}})");
    // A body without members still has to be a JSON object, not an empty text.
    EXPECT_EQ(encodeRecord(EmptyBody{}), "{}");
}

TEST(ChatStartRecordsTest, ResponseDecodesStrictly)
{
    // An absent session and a null one must give equal records, and the unknown key other is
    // ignored.
    for (const char* noSession : {R"({"conversationId":"c","messageId":"m"})",
             R"({"conversationId":"c","messageId":"m","askSession":null,"other":1})"}) {
        const auto response = decodeRecord<ChatStartResponse>(noSession);
        EXPECT_EQ(response, (ChatStartResponse{QStringLiteral("c"), QStringLiteral("m"), std::nullopt})) << noSession;
    }
    const auto withSession = decodeRecord<ChatStartResponse>(
        R"({"conversationId":"c","messageId":"m","askSession":{"state":"attached","runId":"r","revision":"2"}})");
    ASSERT_TRUE(withSession.askSession);
    EXPECT_EQ(withSession.askSession->runId, "r");
    EXPECT_EQ(encodeRecord(withSession),
        R"({"conversationId":"c","messageId":"m","askSession":{"state":"attached","runId":"r","revision":"2"}})");

    // The session is optional but not lenient: a text in its place, or an object without state,
    // fails the whole reply instead of leaving the session empty.
    for (const char* bad : {R"({"conversationId":"c"})", R"({"conversationId":"c","messageId":null})",
             R"({"conversationId":"c","messageId":"m","askSession":"attached"})",
             R"({"conversationId":"c","messageId":"m","askSession":{"runId":"r"}})"})
        EXPECT_FALSE(tryDecodeRecord<ChatStartResponse>(bad)) << bad;
}

TEST(ChatStartRecordsTest, ThreadRepliesNeedEveryMember)
{
    // Zero is a real count here and must be told apart from a missing member, which fails below.
    const auto labels = decodeRecord<ThreadIconLabelResult>(R"({"labeled":0,"remaining":0})");
    EXPECT_EQ(labels.labeled, 0);
    EXPECT_EQ(labels.remaining, 0);
    EXPECT_EQ(decodeRecord<ThreadIconLabelResult>(R"({"labeled":7,"remaining":12})").remaining, 12);
    // Counts must be whole JSON numbers: neither the text "4" nor the fraction 1.5 is converted.
    for (const char* bad : {R"({"labeled":3})", R"({"labeled":3,"remaining":"4"})", R"({"labeled":1.5,"remaining":0})"})
        EXPECT_FALSE(tryDecodeRecord<ThreadIconLabelResult>(bad)) << bad;

    EXPECT_FALSE(decodeRecord<ThreadStatusRefreshState>(R"({"running":false})").running);
    EXPECT_TRUE(decodeRecord<ThreadStatusRefreshState>(R"({"running":true})").running);
    // There is no default of false, so a missing or null running is an error, and the text "true"
    // is not taken for a boolean.
    for (const char* bad : {"{}", R"({"running":null})", R"({"running":"true"})"})
        EXPECT_FALSE(tryDecodeRecord<ThreadStatusRefreshState>(bad)) << bad;
}

} // namespace
