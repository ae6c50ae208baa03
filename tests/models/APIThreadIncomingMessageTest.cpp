/*
 * Checks the decoding of incoming messages, where id, matchKind and gmailThreadId are essential
 * and the other members fall back. decodeMessage supplies those three, so most tests vary only the
 * rest; the test that breaks them passes whole records to tryDecodeRecord. Unlike the other thread
 * models tested here, a message is expected to write no reports, even when it fails. The sender
 * label and the raw strings of the enumerations are checked as well.
 */
#include "RecordDecoding.h"

#include "api/models/APIThreadIncomingMessage.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Message = APIThreadIncomingMessage;

// The fragment must be empty or begin with a comma, since it is placed straight after the last
// essential member. Because the essentials are written first, a fragment should not repeat them.
Message decodeMessage(const char* members)
{
    const QByteArray text = QByteArray(R"({"id":"in1","matchKind":"reply","gmailThreadId":"g1")") + members + "}";
    return json::JsonCoder<Message>::decode(json::parse(text));
}

TEST(APIThreadIncomingMessageTest, DecodesAFullMessage)
{
    const auto message = decodeMessage(R"(,"direction":"received","state":"seen","fromName":"Dana","fromAddress":"dana@example.com",
        "subject":"Re: Budget","snippet":"Thursday works","sentAt":"2025-01-03T12:00:00Z","gmailMessageId":"m1",
        "providerId":"google","accountEmail":"me@example.com")");
    // isSent is not set here, so the comparison also requires that the direction "received" leaves
    // it at its default.
    Message expected;
    expected.id = "in1";
    expected.matchKind = Message::MatchKind::reply;
    expected.state = Message::State::seen;
    expected.fromName = "Dana";
    expected.fromAddress = "dana@example.com";
    expected.subject = "Re: Budget";
    expected.snippet = "Thursday works";
    expected.sentAt = json::decodeDate("2025-01-03T12:00:00Z");
    expected.gmailMessageId = "m1";
    expected.gmailThreadId = "g1";
    expected.providerId = "google";
    expected.accountEmail = "me@example.com";
    EXPECT_EQ(message, expected);
    EXPECT_EQ(message.senderLabel(), "Dana");
}

TEST(APIThreadIncomingMessageTest, EverythingButTheEssentialsFallsBackSilently)
{
    OutputCapture output;
    // The rows are absent members, then unlisted strings and wrong types, then numbers. "SENT"
    // does not count as sent because the match is case-sensitive, and a numeric sentAt is not
    // taken as a time.
    for (const char* members : {"", R"(,"direction":"SENT","state":"archived","fromName":7,"subject":null,
        "sentAt":"Friday","gmailMessageId":null,"providerId":["google"],"accountEmail":false)",
                                R"(,"direction":1,"state":2,"sentAt":1736000000,"gmailMessageId":3)"}) {
        const auto message = decodeMessage(members);
        EXPECT_FALSE(message.isSent) << members;
        EXPECT_EQ(message.state, Message::State::new_);
        EXPECT_EQ(message.gmailMessageId, "");
        EXPECT_FALSE(message.fromName || message.fromAddress || message.subject || message.snippet || message.sentAt
                     || message.providerId || message.accountEmail);
    }
    // The check is on all captured lines, not just the [SafeDecode] ones, so any other captured
    // output would fail it too.
    EXPECT_TRUE(output.lines().isEmpty()) << "incoming messages write no reports of their own";
}

TEST(APIThreadIncomingMessageTest, EssentialKeysFailTheMessage)
{
    OutputCapture output;
    // Each record breaks one essential: it is missing, null, of the wrong type or, for matchKind,
    // not a listed string. "Reply" fails by its capital alone, so matchKind has no fallback,
    // whereas an unlisted state merely becomes new_.
    for (const char* text : {R"({"matchKind":"thread","gmailThreadId":"g1"})", R"({"id":"in1","gmailThreadId":"g1"})",
                             R"({"id":"in1","matchKind":"Reply","gmailThreadId":"g1"})",
                             R"({"id":"in1","matchKind":"forward","gmailThreadId":"g1"})",
                             R"({"id":"in1","matchKind":"thread"})", R"({"id":"in1","matchKind":"thread","gmailThreadId":null})",
                             R"({"id":5,"matchKind":"thread","gmailThreadId":"g1"})"})
        EXPECT_FALSE(tryDecodeRecord<Message>(text)) << text;
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(APIThreadIncomingMessageTest, SenderLabel)
{
    struct Case {
        const char* members;
        const char* label;
    };
    // The order of choice is sent, then name, then address, then "Someone". Names and addresses
    // are trimmed first, so a name of three spaces counts as missing and the address is used; if
    // that is blank too, "Someone" remains.
    const Case cases[] = {
        {R"(,"direction":"sent","fromName":"Dana")", "You replied"},
        {R"(,"fromName":" Dana Reyes \n","fromAddress":"dana@example.com")", "Dana Reyes"},
        {R"(,"fromName":"   ","fromAddress":"  dana@example.com ")", "dana@example.com"},
        {R"(,"fromName":"","fromAddress":" ")", "Someone"},
        {"", "Someone"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeMessage(c.members).senderLabel(), c.label) << c.members;
}

TEST(APIThreadIncomingMessageTest, EnumerationsDecodeOnlyFromTheirRawValues)
{
    EXPECT_EQ(decodeRecord<Message::MatchKind>(R"("thread")"), Message::MatchKind::thread);
    // The enumerator has a trailing underscore because new is a C++ keyword; the raw string is
    // plain "new".
    EXPECT_EQ(decodeRecord<Message::State>(R"("new")"), Message::State::new_);
    EXPECT_EQ(api_thread_incoming_message_state::toRaw(Message::State::seen), "seen");
    EXPECT_FALSE(tryDecodeRecord<Message::MatchKind>(R"("Thread")"));
    EXPECT_FALSE(tryDecodeRecord<Message::State>(R"(1)"));
}

} // namespace
