/*
 * Checks what reading one email returns: a detail when the state is "ok", otherwise an account of
 * why it is unavailable. The JSON texts at the top are the raw material, and okReply and
 * unavailableReply wrap them into complete replies. The tests move from the keys of each record to
 * the values of a detail, then to the choice between the two cases, and end with the reference
 * that identifies an email in sets.
 */
#include "RecordDecoding.h"
#include "StrictRecordChecks.h"

#include "api/models/EmailReadResult.h"

#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace keldra;
using namespace keldra::test;

namespace {

// Leaves out each optional key, while the empty subject and empty "to" list show that a needed key
// may hold an empty value.
constexpr char requiredDetail[] =
    R"({"ref":{"accountId":"a1","messageId":"m9"},"gmailThreadId":"g1","subject":"","from":"Dana <dana@example.com>",)"
    R"("to":[],"cc":["c@example.com"],"date":"2025-01-03 12:00:00.000","body":"Hi","bodyRevision":"rev-1",)"
    R"("externalUrl":"https://mail.google.com/mail/u/0/#all/m9","origin":"gmail","truncated":false,"attachments":[]})";

// Carries the optional keys too. A test below replaces pieces of this text by searching for them,
// so those pieces must keep their exact spelling.
constexpr char fullDetail[] =
    R"({"ref":{"accountId":"a1","messageId":"m9"},"gmailThreadId":"g1","subject":"Budget","from":"Dana <dana@example.com>",)"
    R"("to":["me@example.com"],"cc":[],"date":"2025-01-03 12:00:00.000","body":"Hi there","bodyRevision":"rev-1",)"
    R"("format":{"version":1,"spans":[{"kind":"strong","start":0,"end":2}]},)"
    R"("externalUrl":"https://mail.google.com/mail/u/0/#all/m9","origin":"keldraed_snapshot",)"
    R"("fetchedAt":"2025-01-03T12:00:01.250Z","snapshotAt":"2025-01-03T12:00:00Z","truncated":true,)"
    R"("liveAccess":{"state":"disconnected","reconnect":true},"attachments":[{}],"attachmentsKnown":false,)"
    R"("indexed":{"chunks":3,"revision":"rev-1"}})";

constexpr char unavailableFields[] =
    R"({"reason":"no_readable_body","ref":{"accountId":"a1","messageId":"m9"},)"
    R"("liveAccess":{"state":"connected"},"snapshot":{"state":"incomplete"},)"
    R"("headers":{"ref":{"accountId":"a1","messageId":"m9"},"gmailThreadId":"g1","subject":"s","from":"f","to":[],)"
    R"("cc":[],"date":"d","attachments":[],"externalUrl":"https://mail.google.com/"}})";

// The fields of an unavailable read stand beside its "state".
std::string unavailableReply()
{
    // Adding 1 skips the opening brace of unavailableFields, so its members follow directly after
    // the state: {"state":"unavailable","reason":... The closing brace comes from that text as
    // well.
    return std::string(R"({"state":"unavailable",)") + (unavailableFields + 1);
}

// The detail is inserted as it stands, so callers can pass a broken one to see the whole reply
// fail.
std::string okReply(const std::string& detail)
{
    return R"({"state":"ok","detail":)" + detail + "}";
}

TEST(EmailReadRecordsTest, RecordsDecodeStrictly)
{
    expectStrictKeys<EmailDetail>(fullDetail,
        {"ref", "gmailThreadId", "subject", "from", "to", "cc", "date", "body", "bodyRevision", "externalUrl", "origin",
         "truncated", "attachments"},
        {"format", "fetchedAt", "snapshotAt", "liveAccess", "attachmentsKnown", "indexed"});
    expectStrictKeys<EmailRef>(R"({"accountId":"a1","messageId":"m9"})", {"accountId", "messageId"}, {});
    expectStrictKeys<EmailLiveAccess>(R"({"state":"degraded","problem":"p","retryable":true,"reconnect":false})",
                                      {"state"}, {"problem", "retryable", "reconnect"});
    // No key is needed here, which is why the {} in the attachments of fullDetail is a valid
    // attachment.
    expectStrictKeys<EmailAttachment>(R"({"filename":"a.pdf","mimeType":"application/pdf","size":12})", {},
                                      {"filename", "mimeType", "size"});
    expectStrictKeys<EmailIndexedInfo>(R"({"chunks":3,"revision":"r"})", {"chunks", "revision"}, {});
    expectStrictKeys<EmailSnapshotState>(R"({"state":"incomplete"})", {"state"}, {});
    expectStrictKeys<EmailUnavailable>(unavailableFields, {"reason", "ref", "liveAccess"}, {"snapshot", "headers"});
    expectStrictKeys<EmailHeaders>(
        R"({"ref":{"accountId":"a1","messageId":"m9"},"gmailThreadId":"g1","subject":"s","from":"f","to":[],"cc":[],)"
        R"("date":"d","attachments":[{"size":1}],"externalUrl":"https://mail.google.com/"})",
        {"ref", "gmailThreadId", "subject", "from", "to", "cc", "date"}, {"attachments", "externalUrl"});
}

TEST(EmailReadRecordsTest, ADetailReadsEveryField)
{
    // Read through the whole reply, so this also shows that "ok" with the smallest detail is
    // accepted.
    const auto least = decodeRecord<EmailReadResult>(okReply(requiredDetail).c_str());
    ASSERT_TRUE(least.ok());
    const EmailDetail& detail = *least.ok();
    EXPECT_EQ(detail.ref, (EmailRef{QStringLiteral("a1"), QStringLiteral("m9")}));
    EXPECT_EQ(detail.cc, std::vector{QStringLiteral("c@example.com")});
    EXPECT_FALSE(detail.format || detail.fetchedAt || detail.snapshotAt || detail.liveAccess || detail.attachmentsKnown
                 || detail.indexed);
    // A detail that does not mention attachmentsKnown has a complete list; fullDetail, which sets
    // it to false, does not.
    EXPECT_TRUE(detail.attachmentListComplete());

    const auto full = decodeRecord<EmailDetail>(fullDetail);
    ASSERT_TRUE(full.format);
    EXPECT_EQ(full.format->spans.size(), 1u);
    // 12:00:01.250 minus 12:00:00 is 1250 ms, so the fraction of a second survives decoding, and a
    // time without a fraction is accepted too.
    EXPECT_EQ(*full.fetchedAt - *full.snapshotAt, std::chrono::milliseconds(1250));
    EXPECT_EQ(full.attachments, std::vector<EmailAttachment>{EmailAttachment{}});
    EXPECT_FALSE(full.attachmentListComplete());
    EXPECT_EQ(full.liveAccess, (EmailLiveAccess{QStringLiteral("disconnected"), {}, {}, true}));

    // The format is read tolerantly inside, but it must be an object; the dates strictly.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        // Works on a fresh copy each time, so one replacement never shows up in the next. Only the
        // first match is changed, and a piece that is not found makes replace throw.
        std::string text = fullDetail;
        return text.replace(text.find(from), from.size(), to);
    };
    // "Strong" is not the known kind "strong", so the span is dropped and the list ends up empty,
    // while the detail itself still decodes.
    EXPECT_EQ(decodeRecord<EmailDetail>(replaced(R"({"kind":"strong","start":0,"end":2})", R"({"kind":"Strong"})").c_str())
                  .format->spans.size(),
              0u);
    // A null format reads as none. The rest of the old object is moved under the unknown key "x",
    // which keeps the braces balanced and is ignored.
    EXPECT_FALSE(decodeRecord<EmailDetail>(replaced(R"("format":{"version":1,)", R"("format":null,"x":{"version":1,)").c_str())
                     .format);
    // Each text has a single fault: a format that is a string, a time that is not a date, and an
    // attachment size given as text. Any of them fails the reply, not just the member.
    for (const std::string& bad : {replaced(R"("format":{"version":1,)", R"("format":"bold","x":{"version":1,)"),
             replaced("2025-01-03T12:00:01.250Z", "yesterday"), replaced(R"("attachments":[{}])", R"("attachments":[{"size":"1"}])")})
        EXPECT_FALSE(tryDecodeRecord<EmailReadResult>(okReply(bad).c_str())) << bad;
}

TEST(EmailReadRecordsTest, TheStateChoosesTheCase)
{
    // The detail here lacks nearly all its keys, but an unavailable reply does not read it, so
    // decoding succeeds.
    const auto gone = decodeRecord<EmailReadResult>(
        R"({"state":"unavailable","reason":"not_found","ref":{"accountId":"a1","messageId":"m9"},)"
        R"("liveAccess":{"state":"connected"},"detail":{"body":"x"}})");
    ASSERT_TRUE(gone.unavailable());
    // The last two empty braces are the snapshot and the headers, which this reply does not carry.
    EXPECT_EQ(*gone.unavailable(), (EmailUnavailable{QStringLiteral("not_found"), {QStringLiteral("a1"), QStringLiteral("m9")},
                                                     {QStringLiteral("connected"), {}, {}, {}}, {}, {}}));
    const auto withHeaders = decodeRecord<EmailReadResult>(unavailableReply().c_str());
    // Stops the test unless both the case and its headers are there.
    ASSERT_TRUE(withHeaders.unavailable() && withHeaders.unavailable()->headers);
    EXPECT_EQ(withHeaders.unavailable()->snapshot->state, "incomplete");

    // An "ok" reply needs a complete detail, and a missing state is not made up for by a detail.
    // The last text has a reason and a reference but no liveAccess.
    for (const std::string& bad :
         {std::string(R"({"state":"ok"})"), std::string(R"({"state":"ok","detail":null})"), okReply(R"({"body":"x"})"),
          std::string(R"({"detail":{"body":"x"}})"),
          // "OK" is not "ok": it reads as unavailable, which lacks its reasons here.
          std::string(R"({"state":"OK","detail":)") + requiredDetail + "}",
          std::string(R"({"state":"gone","reason":"not_found","ref":{"accountId":"a1","messageId":"m9"}})")})
        EXPECT_FALSE(tryDecodeRecord<EmailReadResult>(bad.c_str())) << bad;
    // Replies of different cases are never equal, even though both concern a1:m9.
    EXPECT_NE(decodeRecord<EmailReadResult>(okReply(requiredDetail).c_str()), withHeaders);
}

TEST(EmailReadRecordsTest, ReferencesEncodeBothKeysAndHashAlike)
{
    const EmailRef ref{QStringLiteral("a1"), QStringLiteral("m9")};
    EXPECT_EQ(encodeRecord(ref), R"({"accountId":"a1","messageId":"m9"})");
    // The encoded bytes are a temporary that lives until the end of the full expression, so
    // constData stays valid during the decode.
    EXPECT_EQ(decodeRecord<EmailRef>(encodeRecord(ref).constData()), ref);
    const EmailRef same{QStringLiteral("a1"), QStringLiteral("m9")};
    const EmailRef otherAccount{QStringLiteral("a2"), QStringLiteral("m9")};
    // Equal references must have equal hashes, or a set could hold the same email twice.
    EXPECT_EQ(qHash(ref), qHash(same));
    EXPECT_NE(ref, otherAccount);
    // QSet hashes through qHash and std::unordered_set through std::hash, so both are tried. The
    // same message id under another account stays a separate entry, giving 2 of 3.
    EXPECT_EQ((QSet<EmailRef>{ref, same, otherAccount}.size()), 2);
    EXPECT_EQ((std::unordered_set<EmailRef>{ref, same, otherAccount}.size()), 2u);
}

} // namespace
