/*
 * Exercises the calls of EmailEndpoints through a test backend, from the request on the wire to
 * the decoded result. The first test reads seeded emails, both readable and unreadable ones. The
 * second shows that unusable ids are refused before a request goes out, and that a reply which
 * doesn't decode is logged with its type. The last walks a table of calls with scripted replies,
 * where each row clears the recorded requests, queues its reply, makes the call and then compares
 * the one request that was sent.
 */
#include "api/APIError.h"
#include "api/catalog/EmailEndpoints.h"
#include "core/JsonCoder.h"
#include "devserver/DevServer.h"
#include "platform/URLError.h"
#include "support/APIErrorKind.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/SentRequest.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <functional>

using namespace keldra;
using namespace keldra::test;

namespace {

// Ends with a slash, so the tests append the account and message id directly.
const std::string emailsPath = "/api/private/mobile/emails/";

// The reference expected back for a message of the "google" account, the same account that read()
// uses.
EmailRef demo(const char* messageId)
{
    return {QStringLiteral("google"), QString::fromUtf8(messageId)};
}

class EmailEndpointsTest : public ::testing::Test {
protected:
    // Returns the result for both outcomes: an email that can't be read is a value with a reason,
    // not an exception. Only transport, decoding and refused-id errors are thrown.
    EmailReadResult read(const char* messageId) { return runTask(endpoints.readEmail(QStringLiteral("google"), QString::fromUtf8(messageId))); }

    // Must stay above endpoints, which is initialised from its client.
    TestBackend backend;
    const EmailEndpoints endpoints{backend.client()};
};

// The text a span covers, for checking the seeded offsets against the body they mark.
QString covered(const EmailDetail& detail, const EmailSpan& span)
{
    // The end is exclusive, so a span from 4 to 10 covers 6 units. QString counts in UTF-16 units,
    // the same measure the spans use.
    return detail.body.mid(span.start, span.end - span.start);
}

// The stand-in's seeded mailbox: one email per face the reader shows, read over HTTP.
TEST_F(EmailEndpointsTest, ReadsEachSeededEmailAndEachReasonItCannotBeRead)
{
    const EmailReadResult formatted = read("em-demo-format");
    ASSERT_TRUE(formatted.ok());
    const EmailDetail& detail = *formatted.ok();
    ASSERT_TRUE(detail.format);
    EXPECT_EQ(detail.format->layout, (EmailFormat::Layout{600.0}));
    // Asserted because the checks below index spans 0 and 3 and the last one.
    ASSERT_EQ(detail.format->spans.size(), 9u);
    // Every span fits the body in UTF-16 units, the one past the character outside the plane too.
    EXPECT_EQ(EmailFormat::validSpans(detail.format->spans, detail.body), detail.format->spans);
    EXPECT_EQ(covered(detail, detail.format->spans[0]), "Launch notes for January");
    EXPECT_EQ(covered(detail, detail.format->spans[3]), "the full notes");
    EXPECT_EQ(detail.format->spans[3].url, QStringLiteral("https://example.com/notes/january"));
    EXPECT_EQ(covered(detail, detail.format->spans.back()), "Thanks");
    EXPECT_TRUE(detail.fetchedAt && detail.indexed && detail.liveAccess);

    EXPECT_FALSE(read("em-demo-plain").ok()->format);
    // Two attachments are listed, yet the list counts as incomplete, so its size alone must not be
    // taken as the total.
    const EmailReadResult shortened = read("em-demo-long");
    EXPECT_TRUE(shortened.ok()->truncated);
    EXPECT_EQ(shortened.ok()->attachments.size(), 2u);
    EXPECT_FALSE(shortened.ok()->attachmentListComplete());
    // This email comes from a stored snapshot instead of the live mailbox, so it carries the
    // snapshot's time and asks to reconnect.
    const EmailReadResult kept = read("em-demo-kept");
    EXPECT_EQ(kept.ok()->origin, "keldraed_snapshot");
    EXPECT_TRUE(kept.ok()->snapshotAt && kept.ok()->liveAccess->reconnect.value_or(false));
    // An id holding "/" and " " travels as one segment and comes back unchanged.
    EXPECT_EQ(read("msg/with slash").ok()->ref, demo("msg/with slash"));
    EXPECT_EQ(runTask(endpoints.readEmail(QStringLiteral("google"), QStringLiteral("18c2f0a9b7d4e2a0"))).ok()->body,
              "Thursday works for me.\n\nDana");

    // Each reason comes with different leftovers, and the check looks at what is still known.
    // "not_found" appears twice: one deleted email still has an incomplete snapshot, while the
    // missing one has neither snapshot nor headers.
    const struct {
        const char* messageId;
        const char* reason;
        std::function<void(const EmailUnavailable&)> check;
    } unavailable[] = {
        {"em-demo-nobody", "no_readable_body",
            [](const EmailUnavailable& u) { EXPECT_EQ(u.headers->attachments->size(), 1u); }},
        {"em-demo-access", "access",
            [](const EmailUnavailable& u) { EXPECT_TRUE(u.liveAccess.reconnect.value_or(false)); }},
        {"em-demo-timeout", "mailbox_timeout",
            [](const EmailUnavailable& u) { EXPECT_EQ(u.snapshot->state, "ambiguous_revision"); }},
        {"em-demo-deleted", "not_found", [](const EmailUnavailable& u) { EXPECT_EQ(u.snapshot->state, "incomplete"); }},
        {"em-missing", "not_found", [](const EmailUnavailable& u) { EXPECT_FALSE(u.snapshot || u.headers); }},
    };
    for (const auto& c : unavailable) {
        SCOPED_TRACE(c.messageId);
        const EmailReadResult result = read(c.messageId);
        // Leaves the test at the first email that is readable after all, since the lines below use
        // the reason.
        ASSERT_TRUE(result.unavailable());
        EXPECT_EQ(result.unavailable()->reason, c.reason);
        // The reference is returned on failure too, so the caller can tell which email it was
        // about.
        EXPECT_EQ(result.unavailable()->ref, demo(c.messageId));
        c.check(*result.unavailable());
    }
}

TEST_F(EmailEndpointsTest, RefusesIdsThatWouldChangeThePathAndNamesAReplyItCannotRead)
{
    // Percent-encoding can't protect these ids. Dot segments are resolved away in URLs, so
    // "google/.." would end up at the emails path itself, and an empty id would leave no segment.
    for (const char* id : {"", ".", ".."}) {
        EXPECT_THROW(runTask(endpoints.readEmail(QStringLiteral("google"), QString::fromUtf8(id))), URLError) << id;
        EXPECT_THROW(runTask(endpoints.emailInterestOperation(QString::fromUtf8(id))), URLError) << id;
    }
    // Shows that the exception came before anything was sent.
    EXPECT_TRUE(backend.server().requests().empty());

    // The state says "ok" but the detail is empty, so the reply is valid JSON that still can't be
    // decoded.
    backend.server().failNext("GET", emailsPath + "google/m1", scriptedReply(200, R"({"state":"ok","detail":{}})"));
    // Must exist before the read, because the log line is written while the call fails.
    OutputCapture output;
    EXPECT_EQ(apiErrorKind([&] { read("m1"); }), APIError::Kind::decodingError);
    const QStringList lines = output.linesStartingWith(QStringLiteral("[APITransport] Failed to decode "));
    // Exactly one line is expected, and it names the result type that could not be decoded.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[APITransport] Failed to decode EmailReadResult: "))) << lines[0].toStdString();
}

// The calls the stand-in does not serve yet: each sends its request and decodes a scripted reply.
TEST_F(EmailEndpointsTest, EachCallSendsItsRequest)
{
    // The slash in the message id makes every row that uses it also test that the id stays within
    // one segment. Expected paths show it decoded, as in "google/m/1/flag".
    const EmailRef ref = demo("m/1");
    const std::string flagPath = emailsPath + "google/m/1/flag";
    // Shared by the two Thread calls, which both return this result.
    const std::string interest = R"({"operationId":"u1","evidenceId":"e1","linkId":"l1","threadId":"t1","userEvidenceRevision":2,"replayed":false})";
    const std::string conversation =
        R"({"state":"ok","conversation":{"accountId":"google","accountEmail":"me@example.com","gmailThreadId":"g/1",)"
        R"("externalUrl":"https://mail.google.com/","messages":[],"totalMessages":0,"truncated":false}})";
    // The calls capture locals of this test by reference, which works because they run before the
    // test returns.
    const struct {
        const char* name;
        std::function<void()> call;
        std::string method;
        std::string path;
        std::string query;
        std::string body;
        std::string reply;
    } cases[] = {
        {"search",
            [&] {
                // Only the two members set here may appear in the body; the others stay absent.
                EmailSearchRequest request;
                request.mode = QStringLiteral("native");
                request.gmailQuery = QStringLiteral("from:dana");
                EXPECT_TRUE(runTask(endpoints.searchEmails(request)).partial);
            },
            "POST", emailsPath + "search", "", R"({"mode":"native","gmailQuery":"from:dana"})",
            R"({"items":[],"executed":{"mode":"native"},"accounts":[],"coverage":{"semantic":{}},"partial":true})"},
        {"capabilities", [&] { EXPECT_TRUE(runTask(endpoints.emailCapabilities()).interest); }, "GET", emailsPath + "capabilities",
            "", "", R"({"native":true,"semantic":false,"interest":true})"},
        {"highlights",
            [&] {
                const EmailHighlightRequest request{ref, QStringLiteral("r1"), QStringLiteral("budget")};
                EXPECT_EQ(runTask(endpoints.emailHighlights(request)).state, "ok");
            },
            "POST", emailsPath + "highlights", "",
            R"({"ref":{"accountId":"google","messageId":"m/1"},"bodyRevision":"r1","query":"budget"})", R"({"state":"ok"})"},
        {"conversation around a message",
            [&] {
                // The task is run in a later statement, after these temporary arguments are gone,
                // so the call must keep its own copies of what it still needs. In the query "/"
                // may stay as it is, while the space, "&" and "=" are escaped.
                auto page = endpoints.emailConversation(QStringLiteral("google"), QStringLiteral("g/1"),
                    QStringLiteral("m/1 x&y=z"), std::nullopt);
                EXPECT_TRUE(runTask(std::move(page)).ok());
            },
            "GET", emailsPath + "google/conversations/g/1", "match=m/1%20x%26y%3Dz", "", conversation},
        {"conversation's next page",
            [&] {
                // A plain "+" is often read as a space in queries, which would damage the cursor,
                // so it must go out as %2B.
                runTask(endpoints.emailConversation(QStringLiteral("google"), QStringLiteral("g/1"), std::nullopt,
                    QStringLiteral("c+2")));
            },
            "GET", emailsPath + "google/conversations/g/1", "cursor=c%2B2", "", conversation},
        {"read the flag", [&] { EXPECT_FALSE(runTask(endpoints.emailFlag(ref.accountId, ref.messageId)).flagged); }, "GET", flagPath, "", "",
            R"({"flagged":false})"},
        {"set the flag", [&] { runTask(endpoints.setEmailFlag(ref.accountId, ref.messageId, true)); }, "PUT", flagPath, "", "{}",
            R"({"flagged":true})"},
        // The reply of clearing is empty and not read.
        {"clear the flag", [&] { runTask(endpoints.setEmailFlag(ref.accountId, ref.messageId, false)); }, "DELETE", flagPath, "", "", ""},
        {"add to a Thread",
            [&] {
                // A default selection is written as the full message, and an empty intent is sent
                // as "" instead of being left out.
                const EmailAddToThreadRequest request{QStringLiteral("u1"), QStringLiteral("r1"), {}, {}, QStringLiteral("t1")};
                EXPECT_EQ(runTask(endpoints.addEmailToThread(ref.accountId, ref.messageId, request)).threadId, "t1");
            },
            "POST", emailsPath + "google/m/1/add-to-thread", "",
            R"({"operationId":"u1","expectedBodyRevision":"r1","selection":{"kind":"full_message"},"intent":"","threadId":"t1"})",
            interest},
        {"start a Thread",
            [&] {
                // Here the title is the empty text and is still sent, while the intent is filled.
                const EmailStartThreadRequest request{QStringLiteral("u1"), QStringLiteral("r1"), {}, QStringLiteral("why"), {}};
                EXPECT_EQ(runTask(endpoints.startThreadFromEmail(ref.accountId, ref.messageId, request)).operationId, "u1");
            },
            "POST", emailsPath + "google/m/1/start-thread", "",
            R"({"operationId":"u1","expectedBodyRevision":"r1","selection":{"kind":"full_message"},"intent":"why","title":""})",
            interest},
        {"follow a save",
            [&] {
                // The space in the operation id is escaped for sending and appears decoded in the
                // expected path.
                EXPECT_EQ(runTask(endpoints.emailInterestOperation(QStringLiteral("op 1"))).progress, EmailOperationProgress::done);
            },
            "GET", emailsPath + "interest/operations/op 1", "", "",
            R"({"operationId":"op 1","action":"add_to_thread","progress":"done","userEvidenceRevision":3})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.server().clearRequests();
        // An empty reply stands for a call whose body isn't read, so it is sent as 204 No Content.
        // That applies to clearing the flag; every other row gets 200.
        backend.server().failNext(c.method, c.path, scriptedReply(c.reply.empty() ? 204 : 200, c.reply));
        c.call();
        // Checked after the call, so a row fails if it sent nothing, sent more than once or
        // reached another path.
        expectOneRequest(backend.server().requests(), c.method, c.path, c.query, c.body);
    }
}

} // namespace
