/*
 * Checks email search from the request to the reply and on to the stored list of recently opened
 * emails. Requests and items are compared as encoded text, while replies are built by a helper
 * into which a test can put a faulty part. A reply is read completely or not at all. The last test
 * saves items through Defaults to a temporary file and loads them again, including stored text
 * that cannot be read.
 */
#include "RecordDecoding.h"
#include "StrictRecordChecks.h"

#include "api/models/EmailSearchRequest.h"
#include "api/models/EmailSearchResponse.h"
#include "core/Defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// The keys stand in the order in which the encoder writes them, because a test below compares the
// encoded item with this text byte for byte.
constexpr char fullItem[] =
    R"({"ref":{"accountId":"a1","messageId":"m9"},"gmailThreadId":"g1","accountEmail":"me@example.com",)"
    R"("subject":"Budget","from":"Dana <dana@example.com>","to":["me@example.com"],"date":"2025-01-03 12:00:00.000",)"
    R"("snippet":"Thursday works","matchedBy":["semantic"],"denseScore":0.82,)"
    R"("externalUrl":"https://mail.google.com/mail/u/0/#all/m9","incomplete":true})";

// Builds a reply with all needed keys. The extra text goes just before the closing brace, so it
// has to start with its own comma, as in ,"semantic":null.
std::string reply(const std::string& items, const std::string& coverage = R"({"semantic":{}})",
                  const std::string& extra = "")
{
    return R"({"items":)" + items + R"(,"executed":{"mode":"native"},"accounts":[],"coverage":)" + coverage
        + R"(,"partial":false)" + extra + "}";
}

TEST(EmailSearchRecordsTest, RequestLeavesAbsentKeysOut)
{
    // Members that are not set produce no key at all: this request has three members set and three
    // keys in its text.
    EmailSearchRequest native;
    native.mode = QStringLiteral("native");
    native.gmailQuery = QStringLiteral("from:dana");
    native.limit = 20;
    EXPECT_EQ(encodeRecord(native), R"({"mode":"native","gmailQuery":"from:dana","limit":20})");

    EmailSearchRequest semantic;
    semantic.mode = QStringLiteral("semantic");
    // An empty list is not the same as no list; it is written as "accountIds":[].
    semantic.accountIds = std::vector<QString>{};
    semantic.semanticText = QStringLiteral("the invoice from March");
    semantic.originalQuestion = QStringLiteral("q");
    semantic.cursor = QStringLiteral("c2");
    EXPECT_EQ(encodeRecord(semantic),
              R"({"mode":"semantic","accountIds":[],"semanticText":"the invoice from March","originalQuestion":"q","cursor":"c2"})");
}

TEST(EmailSearchRecordsTest, RecordsDecodeStrictly)
{
    expectStrictKeys<EmailSearchItem>(fullItem,
        {"ref", "gmailThreadId", "accountEmail", "subject", "from", "to", "date", "snippet", "matchedBy", "externalUrl"},
        {"denseScore", "incomplete"});
    expectStrictKeys<EmailSearchResponse>(
        R"({"items":[],"semantic":{"state":"no_index"},"executed":{"mode":"native"},"accounts":[],)"
        R"("coverage":{"semantic":{}},"partial":true,"nextCursor":"c2","stoppedReason":"budget"})",
        {"items", "executed", "accounts", "coverage", "partial"}, {"semantic", "nextCursor", "stoppedReason"});
    expectStrictKeys<EmailExecutedSearch>(
        R"({"mode":"semantic","gmailQuery":"q","semanticText":"t","includeSpamTrash":false})", {"mode"},
        {"gmailQuery", "semanticText", "includeSpamTrash"});
    expectStrictKeys<EmailSemanticState>(R"({"state":"unavailable","problem":"p"})", {"state"}, {"problem"});
    expectStrictKeys<EmailAccountState>(
        R"({"accountId":"a1","accountEmail":"me@example.com","nativeState":"ok","semanticState":"ok",)"
        R"("problem":"p","retryable":true,"reconnect":false})",
        {"accountId", "accountEmail", "nativeState", "semanticState"}, {"problem", "retryable", "reconnect"});
    // No key is needed inside the semantic coverage, so {} is valid there, but the record around
    // it must have its "semantic" key.
    expectStrictKeys<EmailSemanticCoverage>(
        R"({"windowDays":90,"selectionPolicy":"recent","lastSyncedAt":"2025-01-03 12:00:00.000","deferredCount":4})", {},
        {"windowDays", "selectionPolicy", "lastSyncedAt", "deferredCount"});
    expectStrictKeys<EmailCoverage>(R"({"semantic":{"windowDays":90}})", {"semantic"}, {});
}

// One bad record anywhere fails the whole page; unknown keys at any level do not.
TEST(EmailSearchRecordsTest, ReplyFailsOrReadsAsAWhole)
{
    // The helper's coverage {"semantic":{}} sets nothing and so equals a default EmailCoverage.
    const auto empty = decodeRecord<EmailSearchResponse>(reply("[]").c_str());
    EXPECT_EQ(empty.coverage, EmailCoverage{});
    EXPECT_FALSE(empty.semantic);
    // An explicit null for the optional "semantic" reads the same as a missing key.
    EXPECT_FALSE(decodeRecord<EmailSearchResponse>(reply("[]", R"({"semantic":{}})", R"(,"semantic":null)").c_str()).semantic);

    // Replaces the 4 characters of true and leaves the brace, so the item ends in
    // "incomplete":"yes"}. One mistyped optional member is enough to fail the page.
    const std::string badItem = std::string(fullItem).replace(std::string(fullItem).find("true}"), 4, R"("yes")");
    // The other faults are a coverage without "semantic", a windowDays given as text, and an
    // incomplete account. The last one repeats the "accounts" key and relies on the later value
    // being the one that is read, since the earlier empty list would pass.
    for (const std::string& bad : {reply("[" + badItem + "]"), reply("[]", "{}"),
             reply(std::string("[") + fullItem + "]", R"({"semantic":{"windowDays":"90"}})"),
             reply("[]", R"({"semantic":{}})", R"(,"accounts":[{"accountId":"a1"}])")})
        EXPECT_FALSE(tryDecodeRecord<EmailSearchResponse>(bad.c_str())) << bad;

    std::string unknown = std::string(fullItem);
    // Position 1 is just after the opening brace, so the new member becomes the first one and
    // brings its own comma.
    unknown.insert(1, R"("future":{"x":1},)");
    const auto page = decodeRecord<EmailSearchResponse>(
        reply("[" + unknown + "]", R"({"semantic":{"windowDays":90,"more":true},"other":1})", R"(,"extra":[1])").c_str());
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.coverage.semantic.windowDays, 90);
}

TEST(EmailSearchRecordsTest, ItemsRoundTripAndAreIdentifiedByTheirReference)
{
    const auto item = decodeRecord<EmailSearchItem>(fullItem);
    EXPECT_EQ(item.id(), "a1:m9");
    // Byte equality covers the key order and the number as well: 0.82 has to be written as 0.82,
    // without further digits.
    EXPECT_EQ(encodeRecord(item), QByteArray(fullItem));
    EXPECT_EQ(decodeRecord<EmailSearchItem>(encodeRecord(item).constData()), item);

    // An item with a score and no "incomplete" writes the score back and no "incomplete" key.
    EmailSearchItem scored = item;
    scored.incomplete.reset();
    EXPECT_TRUE(encodeRecord(scored).contains(R"("denseScore":0.82)"));
    EXPECT_FALSE(encodeRecord(scored).contains("incomplete"));

    // The id comes from the reference alone, while equality also compares the other members, so a
    // changed subject gives the same id but a different item.
    EmailSearchItem renamed = item;
    renamed.subject = QStringLiteral("Other");
    EXPECT_EQ(renamed.id(), item.id());
    EXPECT_NE(renamed, item);
}

TEST(EmailSearchRecordsTest, RecentListIsKeptAndOneBadEntryEmptiesIt)
{
    // Declared before defaults and so destroyed after it; the folder is removed when this object
    // goes.
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    EXPECT_TRUE(stored_recent_emails::load(defaults).empty());

    // Both entries have their snippet, matches, score and incomplete mark emptied before saving,
    // so the list that is loaded is compared in that form.
    EmailSearchItem opened = decodeRecord<EmailSearchItem>(fullItem);
    opened.snippet.clear();
    opened.matchedBy.clear();
    opened.denseScore.reset();
    opened.incomplete.reset();
    EmailSearchItem other = opened;
    other.ref.messageId = QStringLiteral("m10");
    stored_recent_emails::save(defaults, {opened, other});
    // A second Defaults on the same path sees only what has reached the file, so this fails if
    // save stays in memory.
    EXPECT_EQ(stored_recent_emails::load(Defaults(defaults.filePath())), (std::vector{opened, other}));

    // Passing both texts in one call fills %1 and %2 in a single pass, so a percent sign in the
    // first text could not be taken for a placeholder. The second entry has no messageId.
    const QString broken = QStringLiteral("[%1,%2]").arg(QString::fromUtf8(encodeRecord(opened)),
                                                         QStringLiteral(R"({"ref":{"accountId":"a1"}})"));
    defaults.setString(QLatin1String(stored_recent_emails::key), broken);
    EXPECT_TRUE(stored_recent_emails::load(defaults).empty());
    // Loading leaves the unreadable text in place instead of clearing or rewriting it.
    EXPECT_EQ(defaults.string(QLatin1String(stored_recent_emails::key)), broken);
    // Text that is not JSON at all gives an empty list too, not an error.
    defaults.setString(QLatin1String(stored_recent_emails::key), QStringLiteral("not json"));
    EXPECT_TRUE(stored_recent_emails::load(defaults).empty());
}

} // namespace
