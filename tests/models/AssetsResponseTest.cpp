#include "RecordDecoding.h"

#include "api/models/AssetsResponse.h"
#include "api/models/CreateAssetRequest.h"
#include "api/models/CreateAssetResponse.h"
#include "api/models/MemoryItem.h"
#include "api/models/WireRecord.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Multi-select lists read the identity and the favourite mark of either kind of row.
template <MacMultiSelectable Item>
std::pair<QString, bool> selectable(const Item& item)
{
    return {item.id, item.isFavorite};
}

TEST(AssetsResponseTest, SkipsRowsWithoutIdAndReportsBadMembers)
{
    const TestClock clock;
    const wire_record::DecodingClockOverride pinned(clock);
    OutputCapture output;
    const auto page = decodeRecord<AssetsResponse>(
        R"({"items":[{"id":"a1"},{"title":"no id"},{"id":"a3","isFavorite":"yes"},17]})");
    ASSERT_EQ(page.items.size(), 2u);
    const AssetListItem& first = page.items[0];
    EXPECT_EQ(first.title, "");
    EXPECT_EQ(first.assetType, "unknown");
    EXPECT_EQ(first.updatedAt, clock.now());
    EXPECT_EQ(first.createdAt, clock.now());
    EXPECT_FALSE(first.summary || first.tags || first.packetSummary);
    EXPECT_EQ(selectable(page.items[1]), std::make_pair(QString("a3"), false));
    EXPECT_EQ(page.totalCount, 0);
    EXPECT_FALSE(page.nextCursor);

    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "[SafeDecode] AssetsResponse — Array[1] in \"items\" failed to decode as AssetListItem, skipping");
    EXPECT_TRUE(lines[1].startsWith("[SafeDecode] AssetListItem — Field \"isFavorite\" failed to decode as Bool: "));
    EXPECT_EQ(lines[2], "[SafeDecode] AssetsResponse — Array[3] in \"items\" failed to decode as AssetListItem, skipping");
}

TEST(AssetsResponseTest, RowsBeforeAFailingRowReportTwice)
{
    OutputCapture output;
    const auto page = decodeRecord<AssetsResponse>(R"({"items":[{"id":"a1","tags":["x"]},{}],"nextCursor":"c",
        "totalCount":9})");
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_FALSE(page.items[0].tags) << "tags is one text, not a list";
    EXPECT_EQ(page.nextCursor, "c");
    EXPECT_EQ(page.totalCount, 9);
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] AssetListItem — Field \"tags\" failed to decode as String: "));
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], "[SafeDecode] AssetsResponse — Array[1] in \"items\" failed to decode as AssetListItem, skipping");
}

TEST(AssetsResponseTest, PageMembersFallBack)
{
    struct Case {
        const char* text;
        QStringList reports;
    };
    const Case cases[] = {
        {R"({"items":null})", {"[SafeDecode] AssetsResponse — Field \"items\" is not an array, returning []"}},
        {R"({"items":{"id":"a1"}})", {"[SafeDecode] AssetsResponse — Field \"items\" is not an array, returning []"}},
        {R"({"items":[],"totalCount":"9","nextCursor":3})",
         {"[SafeDecode] AssetsResponse — Field \"nextCursor\" failed to decode as String: ",
          "[SafeDecode] AssetsResponse — Field \"totalCount\" failed to decode as Int: "}},
        {R"({"items":[],"totalCount":null})", {}},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        const auto page = decodeRecord<AssetsResponse>(c.text);
        EXPECT_TRUE(page.items.empty());
        EXPECT_EQ(page.totalCount, 0);
        EXPECT_FALSE(page.nextCursor);
        const QStringList lines = safeDecodeReports(output);
        ASSERT_EQ(lines.size(), c.reports.size()) << c.text;
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.reports[i])) << lines[i].toStdString();
    }
    EXPECT_FALSE(tryDecodeRecord<AssetsResponse>("[]"));
}

TEST(AssetsResponseTest, CreationTravelsBothWays)
{
    EXPECT_EQ(encodeRecord(CreateAssetRequest{"Notes", "", "doc", std::nullopt}),
              R"({"title":"Notes","content":"","assetType":"doc"})");
    EXPECT_EQ(encodeRecord(CreateAssetRequest{"Notes", "Body", "doc", "a,b"}),
              R"({"title":"Notes","content":"Body","assetType":"doc","tags":"a,b"})");

    const auto created =
        decodeRecord<CreateAssetResponse>(R"({"id":"a1","title":"Notes","assetType":"doc","createdAt":"2025-01-02T03:04:05Z"})");
    EXPECT_EQ(created.id, "a1");
    EXPECT_EQ(created.createdAt, json::decodeDate("2025-01-02T03:04:05Z"));
    for (const char* text : {R"({"id":"a1","title":"Notes","assetType":"doc"})",
                             R"({"id":"a1","title":"Notes","assetType":"doc","createdAt":"today"})",
                             R"({"id":"a1","title":null,"assetType":"doc","createdAt":"2025-01-02T03:04:05Z"})"})
        EXPECT_FALSE(tryDecodeRecord<CreateAssetResponse>(text)) << text;
}

TEST(AssetsResponseTest, MemoriesAreSelectableToo)
{
    const auto memory = decodeRecord<MemoryItem>(
        R"({"id":"m1","type":"meeting","title":"t","snippet":"","updatedAt":"2025-01-02T03:04:05Z","isFavorite":true})");
    EXPECT_EQ(selectable(memory), std::make_pair(QString("m1"), true));
}

} // namespace
