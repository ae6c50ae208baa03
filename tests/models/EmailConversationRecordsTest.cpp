/*
 * Checks the decoding of email conversations, from a single message up to the reply that is either
 * a conversation page or a reason why there is none. Two complete JSON texts serve as the base,
 * and the tests cut or replace pieces of them to get their variants. The text of "state" decides
 * which half of the reply is read, and within that half a bad record fails everything.
 */
#include "RecordDecoding.h"
#include "StrictRecordChecks.h"

#include "api/models/EmailConversation.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Later tests search this text for "body":"Hi", and {"spans":[]} literally, so a change of wording
// or spacing here has to be made there as well.
constexpr char fullMessage[] =
    R"({"ref":{"accountId":"a1","messageId":"m9"},"gmailThreadId":"g1","subject":"Budget","from":"Dana <dana@example.com>",)"
    R"("to":["me@example.com"],"cc":[],"date":"2025-01-03 12:00:00.000","body":"Hi","bodyRevision":"rev-1",)"
    R"("format":{"spans":[]},"truncated":false,"attachments":[{"filename":"a.pdf"}],"isMatch":true})";

constexpr char fullConversation[] =
    R"({"accountId":"a1","accountEmail":"me@example.com","gmailThreadId":"g1","externalUrl":"https://mail.google.com/",)"
    R"("messages":[],"matchingRef":{"accountId":"a1","messageId":"m9"},"totalMessages":0,"truncated":false,)"
    R"("nextCursor":"n1","previousCursor":"p1"})";

// Swaps the empty message list for the given JSON array. The 13 is the length of "messages":[]
// with its quotes; if that piece were not found, replace would throw std::out_of_range.
std::string conversationWith(const std::string& messages)
{
    std::string text = fullConversation;
    return text.replace(text.find(R"("messages":[])"), 13, R"("messages":)" + messages);
}

TEST(EmailConversationRecordsTest, RecordsDecodeStrictly)
{
    // The first list holds the keys a record needs, the second those it may lack; together they
    // cover each key of the text.
    expectStrictKeys<EmailConversationMessage>(fullMessage,
        {"ref", "gmailThreadId", "subject", "from", "to", "cc", "date", "bodyRevision", "truncated", "attachments", "isMatch"},
        {"body", "format"});
    expectStrictKeys<EmailConversation>(fullConversation,
        {"accountId", "accountEmail", "gmailThreadId", "externalUrl", "messages", "totalMessages", "truncated"},
        {"matchingRef", "nextCursor", "previousCursor"});
}

TEST(EmailConversationRecordsTest, TheStateChoosesTheCase)
{
    // Removes the 12 characters of "body":"Hi", including the comma, which keeps the JSON valid.
    std::string bodiless = fullMessage;
    bodiless.replace(bodiless.find(R"("body":"Hi",)"), 12, "");
    const auto page = decodeRecord<EmailConversationResult>(
        (R"({"state":"ok","conversation":)" + conversationWith("[" + bodiless + "," + bodiless + "]") + "}").c_str());
    ASSERT_TRUE(page.ok());
    // Both messages carry the reference a1:m9, yet the page keeps two entries: decoding does not
    // merge duplicates.
    ASSERT_EQ(page.ok()->messages.size(), 2u);
    EXPECT_FALSE(page.ok()->messages[0].body);
    EXPECT_EQ(page.ok()->messages[0].id(), "a1:m9");

    // The conversation is the number 7, which would fail if it were read; with the state "error"
    // it is ignored.
    const auto closed = decodeRecord<EmailConversationResult>(
        R"({"state":"error","reason":"mailbox_timeout","liveAccess":{"state":"degraded","retryable":true},"conversation":7})");
    ASSERT_TRUE(closed.unavailable());
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(*closed.unavailable(), (EmailConversationUnavailable{QStringLiteral("mailbox_timeout"),
                                                                   {QStringLiteral("degraded"), {}, true, {}}}));

    // A closed reply needs both its reason and its liveAccess, so the two "gone" texts, with one
    // each, fail. "Ok" does not count as "ok", even with a complete conversation beside it.
    for (const std::string& bad :
         {std::string(R"({"state":"ok"})"), std::string(R"({"state":"ok","conversation":null})"),
          std::string(R"({"state":"gone","reason":"access"})"), std::string(R"({"state":"gone","liveAccess":{"state":"s"}})"),
          std::string(R"({"state":"Ok","conversation":)") + fullConversation + "}",
          // A bad message (here its format is not an object) fails the whole page.
          R"({"state":"ok","conversation":)"
              + conversationWith(std::string("[") + std::string(fullMessage).replace(
                                     std::string(fullMessage).find(R"({"spans":[]})"), 12, "[]") + "]") + "}"})
        EXPECT_FALSE(tryDecodeRecord<EmailConversationResult>(bad.c_str())) << bad;
}

TEST(EmailConversationRecordsTest, MessagesAreIdentifiedByAccountAndMessage)
{
    const auto message = decodeRecord<EmailConversationMessage>(fullMessage);
    EmailConversationMessage elsewhere = message;
    // Only the account changes, giving a2:m9 against a1:m9, so a message id alone does not
    // identify a message.
    elsewhere.ref.accountId = QStringLiteral("a2");
    EXPECT_EQ(message.id(), "a1:m9");
    EXPECT_NE(elsewhere.id(), message.id());
}

} // namespace
