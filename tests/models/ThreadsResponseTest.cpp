/*
 * Decodes thread lists, archived threads and recent items from JSON text and checks how far one
 * bad value spreads. Thread and archived rows replace a bad value with a default and log a report,
 * while a recent item fails as a whole and logs nothing. An OutputCapture has to exist before the
 * decoding starts, because safeDecodeReports picks the report lines out of what it caught. Reading
 * the reports does not clear them, so a later check in the same test still sees the earlier lines.
 */
#include "RecordDecoding.h"

#include "api/models/ArchivedThreadItem.h"
#include "api/models/RecentItem.h"
#include "api/models/ThreadsResponse.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(ThreadsResponseTest, DecodesRowsAndSkipsThoseWithoutId)
{
    OutputCapture output;
    // The middle row has no id, so three rows in the text give two items, and "th3" moves up to
    // index 1.
    const auto page = decodeRecord<ThreadsResponse>(R"({"items":[
        {"id":"th1","subject":"Planning","summary":"Next steps","memoryCount":3,"ttsStatus":"ready","isFavorite":true,
         "createdAt":"2025-01-02T03:04:05.678Z"},
        {"subject":"No id"},
        {"id":"th3"}],"nextCursor":"c2"})");
    ASSERT_EQ(page.items.size(), 2u);
    const APIThreadItem& first = page.items[0];
    EXPECT_EQ(first.subject, "Planning");
    EXPECT_EQ(first.summary, "Next steps");
    EXPECT_EQ(first.memoryCount, 3);
    EXPECT_EQ(first.ttsStatus, "ready");
    EXPECT_TRUE(first.isFavorite);
    EXPECT_EQ(first.createdAt, json::decodeDate("2025-01-02T03:04:05.678Z"));
    EXPECT_EQ(page.items[1].id, "th3");
    EXPECT_EQ(page.nextCursor, "c2");

    const QStringList lines = safeDecodeReports(output);
    // One dropped row gives three lines: the missing id is reported twice in the same words, then
    // the list reports the skip. The list counts from zero in the text it read, so the second row
    // is Array[1].
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] APIThreadItem — REQUIRED field \"id\" failed to decode as String: "));
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], "[SafeDecode] ThreadsResponse — Array[1] in \"items\" failed to decode as APIThreadItem, skipping");
}

TEST(ThreadsResponseTest, PageFallsBackToNoRows)
{
    // A missing "items" and one that holds an object instead of an array end the same way, with no
    // rows and the same single report. The id inside the object is not taken as a row.
    for (const char* text : {"{}", R"({"items":{"id":"th1"}})"}) {
        OutputCapture output;
        const auto page = decodeRecord<ThreadsResponse>(text);
        EXPECT_TRUE(page.items.empty());
        EXPECT_FALSE(page.nextCursor) << "the last page";
        EXPECT_EQ(safeDecodeReports(output),
                  QStringList{"[SafeDecode] ThreadsResponse — Field \"items\" is not an array, returning []"});
    }
}

// A key that is absent gives the default silently, whereas a value of the wrong type gives the
// default and a report.
TEST(APIThreadItemTest, DefaultsReportsAndKeyOrder)
{
    OutputCapture output;
    const auto item = decodeRecord<APIThreadItem>(R"({"id":"th1"})");
    EXPECT_EQ(item.subject, "");
    EXPECT_EQ(item.memoryCount, 0);
    EXPECT_EQ(item.ttsStatus, "none");
    EXPECT_FALSE(item.isFavorite || item.summary || item.createdAt);
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
    // The unset summary and createdAt are left out of the text, while members with a plain default
    // are written even when nobody set them.
    EXPECT_EQ(encodeRecord(item), R"({"id":"th1","subject":"","memoryCount":0,"ttsStatus":"none","isFavorite":false})");

    APIThreadItem full = item;
    full.summary = "S";
    // Dates are read from text but written as seconds counted from the start of 2001 UTC, so half
    // a minute past that moment becomes 30.0.
    full.createdAt = json::decodeDate("2001-01-01T00:00:30Z");
    EXPECT_EQ(encodeRecord(full), R"({"id":"th1","subject":"","summary":"S","memoryCount":0,"ttsStatus":"none",)"
                                  R"("isFavorite":false,"createdAt":30.0})");

    // Six values are unusable but five reports follow: the null ttsStatus falls back to "none"
    // without one. The date fails because it has a day and no time.
    const auto bad = decodeRecord<APIThreadItem>(
        R"({"id":"th1","subject":[],"summary":1,"memoryCount":"3","ttsStatus":null,"isFavorite":"no","createdAt":"2025-01-02"})");
    EXPECT_EQ(bad.memoryCount, 0);
    EXPECT_EQ(bad.ttsStatus, "none");
    EXPECT_FALSE(bad.summary || bad.createdAt);
    // The capture also covers the first decode above, which reported nothing, so these lines all
    // come from the bad row. They follow the order of the keys.
    const QStringList lines = safeDecodeReports(output);
    const QStringList expected = {"subject\" failed to decode as String", "summary\" failed to decode as String",
                                  "memoryCount\" failed to decode as Int", "isFavorite\" failed to decode as Bool",
                                  "createdAt\" failed to decode as Date"};
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith("[SafeDecode] APIThreadItem — Field \"" + expected[i])) << lines[i].toStdString();
}

// Here summary is a plain string, so null becomes empty text without a report, unlike the optional
// summary of a thread item.
TEST(ArchivedThreadItemTest, RowsFallBackButAListFailsWhole)
{
    OutputCapture output;
    const auto item = decodeRecord<ArchivedThreadItem>(R"({"id":"th1","summary":null,"deletedAt":"2025-01-02T03:04:05Z"})");
    EXPECT_EQ(item.subject, "");
    EXPECT_EQ(item.summary, "");
    EXPECT_EQ(item.messageCount, 0);
    EXPECT_EQ(item.deletedAt, json::decodeDate("2025-01-02T03:04:05Z"));
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());

    // A fraction is not rounded or cut to 2; it counts as a failed Int, gives 0 and is reported.
    EXPECT_EQ(decodeRecord<ArchivedThreadItem>(R"({"id":"th1","messageCount":2.5})").messageCount, 0);
    ASSERT_EQ(safeDecodeReports(output).size(), 1);
    EXPECT_TRUE(safeDecodeReports(output)[0].startsWith(
        "[SafeDecode] ArchivedThreadItem — Field \"messageCount\" failed to decode as Int: "));

    EXPECT_EQ(decodeRecord<std::vector<ArchivedThreadItem>>(R"([{"id":"a"},{"id":"b"}])").size(), 2u);
    // A bare vector has no skipping of rows: the second element lacks its id, and the good first
    // one is lost with it.
    EXPECT_FALSE(tryDecodeRecord<std::vector<ArchivedThreadItem>>(R"([{"id":"a"},{"subject":"b"}])"));
}

TEST(RecentItemTest, StrictAndUnreported)
{
    OutputCapture output;
    const auto item = decodeRecord<RecentItem>(R"({"type":"thread","id":"th1","title":"T","snippet":"S","messageCount":4,
        "isFavorite":true,"updatedAt":"2025-01-02T03:04:05Z"})");
    EXPECT_EQ(item, (RecentItem{"thread", "th1", "T", "S", 4, true, json::decodeDate("2025-01-02T03:04:05Z")}));
    // A null isFavorite reads as false, and the absent members stay unset. Null is therefore
    // accepted where the text "true" below is refused.
    EXPECT_EQ(decodeRecord<RecentItem>(R"({"type":"thread","id":"th1","isFavorite":null})"),
              (RecentItem{"thread", "th1", {}, {}, {}, false, {}}));
    // The first three texts break type or id, which are required. The other three have both and
    // fail on an optional member of the wrong type, so optional means it may be absent, not that
    // it may be malformed.
    for (const char* text : {R"({"id":"th1"})", R"({"type":"thread"})", R"({"type":"thread","id":2})",
                             R"({"type":"thread","id":"th1","messageCount":"4"})",
                             R"({"type":"thread","id":"th1","isFavorite":"true"})",
                             R"({"type":"thread","id":"th1","updatedAt":"yesterday"})"})
        EXPECT_FALSE(tryDecodeRecord<RecentItem>(text)) << text;
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

} // namespace
