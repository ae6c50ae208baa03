/*
 * Checks how chat messages and the values inside them are decoded, labelled and converted. The
 * decoding tests wrap a JSON fragment in a fixed message through chatMessageJson and
 * tryChatMessage, so a failure comes from the fragment rather than from its surroundings. Most
 * payload members are strict and fail the message, while agent progress, the notebook card and
 * tool input are dropped when malformed. The remaining tests build values in memory and compare
 * their texts, their JSON and their stored and plain forms.
 */
#include "RecordDecoding.h"

#include "api/models/ChatMessage.h"
#include "api/models/ConversationMessage.h"
#include "api/models/JobStatusResponse.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// A message around the given payload member ("" for none).
std::string chatMessageJson(const std::string& dataMember)
{
    // The comma is added only along with a member, so an empty argument still gives valid JSON.
    return R"({"id":"m1","type":"agentResponse","sender":"assistant","content":"Hi","date":"2025-03-04T05:06:07Z")"
        + (dataMember.empty() ? std::string() : "," + dataMember) + "}";
}

std::optional<ConversationMessage> tryChatMessage(const std::string& dataMember)
{
    return tryDecodeRecord<ConversationMessage>(chatMessageJson(dataMember).c_str());
}

// Decodes a message holding one tool call and returns that call. The input is pasted in as raw
// JSON, so a text has to arrive with its own quotes and escapes.
ToolUseItem toolCallWithInput(const std::string& input)
{
    const auto message = tryChatMessage(R"("data":{"toolUses":[{"tool":"x","input":)" + input + "}]}");
    EXPECT_TRUE(message && message->data && message->data->toolUses) << input;
    return message->data->toolUses->front();
}

TEST(ChatMessageRecordsTest, PayloadIsStrictButForProgressAndCard)
{
    // A missing payload and a null one both decode to a message without data.
    for (const char* noPayload : {"", R"("data":null)"}) {
        const auto message = tryChatMessage(noPayload);
        ASSERT_TRUE(message) << noPayload;
        EXPECT_FALSE(message->data);
    }
    // A mistyped member such as mainPoints fails the whole message instead of being dropped.
    EXPECT_FALSE(tryChatMessage(R"("data":{"mainPoints":"one"})"));
    EXPECT_FALSE(tryChatMessage(R"("data":"text")"));
    // This record lacks the date, which is required even though data may be absent.
    EXPECT_FALSE(tryDecodeRecord<ConversationMessage>(R"({"id":"m1","type":"t","sender":"user","content":"c"})"));

    // The object is left open and without budgetMs, so a case can complete it by appending the
    // member or close it as incomplete.
    const char* progress = R"("agentProgress":{"plan":[{"text":"Look","state":"doing"}],"spentUsd":1,"budgetUsd":2,"elapsedMs":3)";
    // The summary must survive in each case, which shows that a bad progress or card is dropped
    // alone. The second case lacks budgetMs, the third lacks the card's title, the fourth spells
    // the state Doing instead of doing, and the fifth uses the wrong JSON types.
    const struct {
        std::string data;
        bool hasProgress;
        bool hasCard;
    } cases[] = {
        {std::string(R"("data":{"summary":"S",)") + progress + R"(,"budgetMs":4},"notebookCard":{"notebookAssetId":"n","title":"T"}})", true, true},
        {std::string(R"("data":{"summary":"S",)") + progress + R"(}})", false, false},
        {R"("data":{"summary":"S","notebookCard":{"notebookAssetId":"n"}})", false, false},
        {R"("data":{"summary":"S","agentProgress":{"plan":[{"text":"Look","state":"Doing"}],"spentUsd":1,"budgetUsd":2,"elapsedMs":3,"budgetMs":4}})",
            false, false},
        {R"("data":{"summary":"S","agentProgress":7,"notebookCard":[]})", false, false},
    };
    for (const auto& c : cases) {
        const auto message = tryChatMessage(c.data);
        ASSERT_TRUE(message && message->data) << c.data;
        EXPECT_EQ(message->data->summary, QStringLiteral("S")) << c.data;
        EXPECT_EQ(message->data->agentProgress.has_value(), c.hasProgress) << c.data;
        EXPECT_EQ(message->data->notebookCard.has_value(), c.hasCard) << c.data;
    }

    // A status whose message is present must carry a message that decodes.
    EXPECT_TRUE(tryDecodeRecord<JobStatusResponse>(R"({"jobId":"j","phase":"done","message":null})"));
    EXPECT_FALSE(tryDecodeRecord<JobStatusResponse>(R"({"jobId":"j","phase":"done","message":{"id":"m"}})"));
}

TEST(ChatMessageRecordsTest, ToolInputIsAnObjectOrTextHoldingOne)
{
    using Map = std::map<QString, AnyCodableValue>;
    // Whole numbers are held as qint64, so 3 must not come back as 3.0.
    EXPECT_EQ(toolCallWithInput(R"({"q":"cats","n":3})").input,
        (Map{{QStringLiteral("q"), {QStringLiteral("cats")}}, {QStringLiteral("n"), {qint64(3)}}}));
    // Here the input is a JSON text whose content is parsed a second time, giving x as 1.5.
    EXPECT_EQ(toolCallWithInput(R"("{\"x\":1.5}")").input, (Map{{QStringLiteral("x"), {1.5}}}));
    // These leave the input empty but keep the call and its message. The last one is a text that
    // does parse, but to an array rather than an object.
    for (const char* noMap : {R"("not json")", "[1,2]", "42", "null", R"("[1]")"})
        EXPECT_FALSE(toolCallWithInput(noMap).input) << noMap;
    // A mistyped name still fails the call and so the message.
    EXPECT_FALSE(tryChatMessage(R"("data":{"toolUses":[{"tool":3}]})"));
}

TEST(ChatMessageRecordsTest, AnyValueKeepsItsCase)
{
    // The JSON type picks the alternative, so the text "12" stays a text. 18446744073709551615 is
    // above the qint64 maximum of 9223372036854775807 and therefore becomes a double, losing
    // exactness.
    const struct {
        const char* json;
        AnyCodableValue expected;
    } cases[] = {
        {"true", {true}},
        {"12", {qint64(12)}},
        {"12.5", {12.5}},
        {R"("12")", {QStringLiteral("12")}},
        {"null", {AnyCodableValue::Null{}}},
        {"18446744073709551615", {18446744073709551615.0}},
        {R"([1,{"a":null}])", {AnyCodableValue::Array{{qint64(1)},
                                   {AnyCodableValue::Dictionary{{QStringLiteral("a"), {AnyCodableValue::Null{}}}}}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeRecord<AnyCodableValue>(c.json), c.expected) << c.json;
    // Equality compares the alternative as well as the number, so a whole 1 differs from a double
    // 1.0.
    EXPECT_NE(AnyCodableValue{qint64(1)}, AnyCodableValue{1.0});
}

TEST(ChatMessageRecordsTest, DerivedTexts)
{
    // Minutes are rounded to the nearest whole: 90000 ms is 1.5 minutes and shows as 2, and 600000
    // ms shows as 10.
    AgentProgress progress;
    progress.spentUsd = 0.5;
    progress.budgetUsd = 2;
    progress.elapsedMs = 90000;
    progress.budgetMs = 600000;
    EXPECT_EQ(progress.budgetText(), QString::fromUtf8("$0.50 of $2.00 \u00b7 2 of 10 min"));
    // 29999 ms is just under half a minute and rounds down to 0. An infinite budget must also give
    // 0, since it has no whole number of minutes to show.
    progress.elapsedMs = 29999;
    progress.budgetMs = std::numeric_limits<double>::infinity();
    EXPECT_EQ(progress.budgetText(), QString::fromUtf8("$0.50 of $2.00 \u00b7 0 of 0 min"));

    using State = AgentProgress::Item::State;
    progress.plan = {{QStringLiteral("a"), State::done}, {QStringLiteral("b"), State::doing}, {QStringLiteral("c"), State::done}};
    // Items a and c are done and b is still doing, so the count is 2.
    EXPECT_EQ(progress.doneCount(), 2);
    // The two empty optionals leave no key behind, and the amounts are written as doubles, so 1
    // becomes 1.0.
    EXPECT_EQ(encodeRecord(AgentProgress{{{QStringLiteral("a"), State::pending}}, std::nullopt, 1, 2, 3, 4, std::nullopt}),
        R"({"plan":[{"text":"a","state":"pending"}],"spentUsd":1.0,"budgetUsd":2.0,"elapsedMs":3.0,"budgetMs":4.0})");

    // States are matched by exact case. Done with a capital is therefore unlisted and gets the
    // same label as a missing state.
    const struct {
        std::optional<QString> state;
        const char* label;
    } labels[] = {
        {std::nullopt, "Starting"},
        {QStringLiteral("waiting"), "Waiting for your computer to run Python"},
        {QStringLiteral("running"), "Building"},
        {QStringLiteral("done"), "Built"},
        {QStringLiteral("Done"), "Starting"},
        {QStringLiteral("stopped"), "Stopped"},
        {QStringLiteral("expired"), "Waited too long for your computer"},
    };
    for (const auto& c : labels)
        EXPECT_EQ(NotebookCard({QStringLiteral("n"), QStringLiteral("T"), std::nullopt, c.state}).stateLabel(),
            QString::fromUtf8(c.label));
}

TEST(ChatMessageRecordsTest, ConvertsBetweenStoredAndPlainForms)
{
    // The payload is set here so that the round trip below can show it being lost.
    auto message = *tryChatMessage(R"("data":{"text":"x"})");
    EXPECT_EQ(chatMessage(message).sender, ChatMessage::Sender::assistant);
    // Any sender other than the exact text user is read as the assistant, including the empty text
    // and the capitalised User.
    for (const char* notUser : {"User", "assistant", ""}) {
        message.sender = QString::fromUtf8(notUser);
        EXPECT_EQ(chatMessage(message).sender, ChatMessage::Sender::assistant) << notUser;
    }
    message.sender = QStringLiteral("user");
    const ChatMessage plain = chatMessage(message);
    EXPECT_EQ(plain, (ChatMessage{message.id, ChatMessage::Sender::user, message.content, message.date}));

    const ConversationMessage back = conversationMessage(plain);
    // The plain form has no place for type or data. The type is rebuilt from the sender, so the
    // agentResponse that was decoded comes back as agentQuery, and data comes back empty.
    EXPECT_EQ(back, (ConversationMessage{message.id, QStringLiteral("agentQuery"), QStringLiteral("user"), message.content,
                        std::nullopt, message.date}));
    const ConversationMessage answer = conversationMessage(ChatMessage{QStringLiteral("a"), ChatMessage::Sender::assistant, {}, {}});
    EXPECT_EQ(answer.type, QStringLiteral("agentResponse"));
    EXPECT_EQ(answer.sender, QStringLiteral("assistant"));
}

} // namespace
