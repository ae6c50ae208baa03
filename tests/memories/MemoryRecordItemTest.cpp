#include "memories/MemoryRecordItem.h"

#include "storage/TranscriptRecord.h"

#include <gtest/gtest.h>

#include <limits>

namespace keldra {
namespace {

const Timestamp memoryRecordNow{std::chrono::seconds(1'750'000'000)};

TEST(MemoryRecordItemTest, PreviewPrefersTheSummaryAndFlattensTheNotes)
{
    struct Case {
        const char* name;
        std::optional<QString> preferred;
        std::optional<QString> fallback;
        QString preview;
    };
    const Case cases[] = {
        {"summary as it is", QStringLiteral("**Bold** summary"), QStringLiteral("notes"), QStringLiteral("**Bold** summary")},
        {"blank summary falls back", QStringLiteral("   "), QStringLiteral("notes"), QStringLiteral("notes")},
        {"markers go, one line", std::nullopt,
            QStringLiteral("# Title\n\n- first item\n> quoted\n1. step one"), QStringLiteral("Title first item quoted step one")},
        {"one prefix per line", std::nullopt, QStringLiteral("## ### Heading"), QStringLiteral("### Heading")},
        {"emphasis and code marks go", std::nullopt, QStringLiteral("**a** __b__ `c`  \t d"), QStringLiteral("a b c d")},
        {"nothing", std::nullopt, std::nullopt, QString()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(markdownPreview(row.preferred, row.fallback, 200), row.preview);
    }
    const QString longText(250, u'x');
    EXPECT_EQ(markdownPreview(longText, std::nullopt, 200), QString(200, u'x'));
    EXPECT_EQ(markdownPreview(QStringLiteral("e\u0301e\u0301e\u0301"), std::nullopt, 2), QStringLiteral("e\u0301e\u0301"))
        << "characters, not UTF-16 units";
}

TEST(MemoryRecordItemTest, TitleTakesTheEditThenTheMinutesThenTheName)
{
    const QString minutes = QStringLiteral(R"({"minutes":{"title":"  Minutes  "}})");
    EXPECT_EQ(minutesTitle(minutes), "Minutes");
    for (const char* other : {R"({"minutes":{"title":"  "}})", R"({"minutes":"x"})", "[1]", "not json", ""})
        EXPECT_EQ(minutesTitle(QString::fromUtf8(other)), std::nullopt) << other;

    const QString fallback = QStringLiteral("Untitled");
    EXPECT_EQ(resolvedMemoryTitle(QStringLiteral(" Edit "), QStringLiteral("Name"), QStringLiteral("Minutes"), fallback), "Edit");
    EXPECT_EQ(resolvedMemoryTitle(QStringLiteral(" "), QStringLiteral("Name"), QStringLiteral("Minutes"), fallback), "Minutes");
    EXPECT_EQ(resolvedMemoryTitle(std::nullopt, QStringLiteral("Name"), std::nullopt, fallback), "Name");
    EXPECT_EQ(resolvedMemoryTitle(std::nullopt, QStringLiteral("\n"), std::nullopt, fallback), "Untitled");
    EXPECT_EQ(resolvedMemoryTitle(std::nullopt, std::nullopt, std::nullopt, QString()), "");
}

TEST(MemoryRecordItemTest, ItemFromARow)
{
    TranscriptRecord row;
    row.id = QStringLiteral("m1");
    row.name = QStringLiteral("Sync");
    row.date = QStringLiteral("2026-01-02 10:00:00");
    row.updatedAt = QStringLiteral("2026-03-01 10:00:00");
    row.captureType = QStringLiteral("1-1-notes");
    row.summary = QStringLiteral("Summary");
    row.duration = 61.9;
    row.isFavorite = true;
    row.workspaceId = QStringLiteral("ws-1");
    row.status = QStringLiteral("done");

    MemoryItem item = memoryItem(row, memoryRecordNow);
    EXPECT_EQ(item.id, "m1");
    EXPECT_EQ(item.type, MemoryType::oneOnOne);
    EXPECT_EQ(item.title, "Sync");
    EXPECT_EQ(item.snippet, "Summary");
    EXPECT_EQ(item.durationSeconds, 61);
    EXPECT_TRUE(item.isFavorite);
    EXPECT_EQ(item.workspaceId, "ws-1");
    EXPECT_EQ(item.status, "done");
    EXPECT_EQ(item.captureType, "1-1-notes");
    EXPECT_EQ(item.updatedAt, Timestamp{std::chrono::seconds(1'767'348'000)});

    row.date.reset();
    EXPECT_EQ(memoryItem(row, memoryRecordNow).updatedAt, Timestamp{std::chrono::seconds(1'772'359'200)})
        << "no date: the row's update time";
    row.updatedAt = QStringLiteral("garbage");
    EXPECT_EQ(memoryItem(row, memoryRecordNow).updatedAt, memoryRecordNow);

    for (const double duration : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        row.duration = duration;
        EXPECT_EQ(memoryItem(row, memoryRecordNow).durationSeconds, std::nullopt) << duration;
    }
    row.name.reset();
    EXPECT_EQ(memoryItem(row, memoryRecordNow).title, "Untitled");
}

} // namespace
} // namespace keldra
