/*
 * Pins the text, symbol, badge and colours that a memory row shows, and the colour set behind each
 * memory type in a table. Three rows are built from memories that differ in type, snippet and read
 * flag: a read stand-up, an unread note without a snippet and a live recording. The stand-up row
 * stays in scope to the end, because the live row's date is compared with it.
 */
#include "memories/MemoryRowContent.h"

#include "app/ContextPackDefinition.h"
#include "memories/MemoryTypeStyle.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Id, title, time and favourite flag are fixed, so rows differ just by the three parameters.
// 1'750'000'000 seconds after the epoch is 15 June 2025, 15:06:40 UTC, the day the date check
// looks for.
MemoryItem rowMemory(MemoryType type, const char* snippet, bool isRead)
{
    return MemoryItem{.id = "m1", .type = type, .title = "**Weekly** sync", .snippet = snippet,
                      .updatedAt = Timestamp{std::chrono::seconds(1'750'000'000)}, .isRead = isRead, .isFavorite = true};
}

TEST(MemoryRowContentTest, NormalAndLiveForms)
{
    // Zone and locale are passed in, so the expected date does not hang on the machine's own
    // settings.
    const QTimeZone utc = QTimeZone::utc();
    const QLocale english(QLocale::English, QLocale::UnitedStates);

    const auto standup = memoryRowContent(rowMemory(MemoryType::standup, "Blockers", true), false, utc, english);
    EXPECT_EQ(standup.symbol, "list.bullet.rectangle.fill");
    EXPECT_EQ(standup.title, "**Weekly** sync");
    EXPECT_EQ(standup.secondLine, "Blockers");
    EXPECT_EQ(standup.badgeText, "Stand-up");
    EXPECT_EQ(standup.badgeTextColor, QColor(0x0D, 0x94, 0x88));
    EXPECT_EQ(standup.badgeBackground, QColor(0xF0, 0xFD, 0xFA));
    EXPECT_FALSE(standup.showsUnreadDot);
    EXPECT_TRUE(standup.isFavorite);
    EXPECT_TRUE(standup.dateText.contains(QStringLiteral("Jun 15, 2025"))) << standup.dateText.toStdString();

    const auto note = memoryRowContent(rowMemory(MemoryType::textNote, "", false), false, utc, english);
    EXPECT_EQ(note.symbol, "note.text");
    EXPECT_EQ(note.badgeText, "Text note");
    EXPECT_EQ(note.secondLine, std::nullopt) << "an empty snippet shows no second line";
    EXPECT_TRUE(note.showsUnreadDot);

    // The memory's title and snippet must both give way to the recording texts, while the unread
    // dot still follows isRead.
    const auto live = memoryRowContent(rowMemory(MemoryType::meeting, "Blockers", false), true, utc, english);
    EXPECT_EQ(live.title, "Recording…");
    EXPECT_EQ(live.secondLine, "Transcribing audio in real-time…");
    EXPECT_EQ(live.badgeText, "Recording");
    EXPECT_EQ(live.dateText, standup.dateText) << "the date stays";
    EXPECT_TRUE(live.showsUnreadDot);
}

TEST(MemoryRowContentTest, TypeColoursFollowTheirAccents)
{
    struct Case {
        MemoryType type;
        QRgb tint;
        QRgb paletteTint;
        QRgb background;
    };
    const Case cases[] = {
        {MemoryType::textNote, 0x2563EB, 0x2563EB, 0xEFF6FF},
        {MemoryType::meeting, 0x2D6A4F, 0x3B7D5E, 0xF0FDF4},
        {MemoryType::oneOnOne, 0x475569, 0x64748B, 0xF1F5F9},
        {MemoryType::interview, 0xD97706, 0xD97706, 0xFFFBEB},
        {MemoryType::decisionRecord, 0x57534E, 0x78716C, 0xF5F5F4},
        {MemoryType::researchNotes, 0x52796F, 0x5B8579, 0xF0FDF4},
        {MemoryType::ideaBrainstorm, 0xEA580C, 0xEA580C, 0xFFF7ED},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(memory_type::toRaw(row.type).toStdString());
        // rgb() puts an opaque alpha above the colour, 0xFF2563EB for a text note, so it is masked
        // off before comparing with 0x2563EB.
        EXPECT_EQ(memory_type::tintColor(row.type).rgb() & 0xFFFFFF, row.tint);
        EXPECT_EQ(memory_type::paletteTint(row.type).rgb() & 0xFFFFFF, row.paletteTint);
        EXPECT_EQ(memory_type::backgroundColor(row.type).rgb() & 0xFFFFFF, row.background);
    }
    EXPECT_EQ(memory_type::contextPack(MemoryType::textNote), nullptr);
    ASSERT_NE(memory_type::contextPack(MemoryType::quickCapture), nullptr);
    EXPECT_FALSE(memory_type::contextPack(MemoryType::quickCapture)->offered);
}

} // namespace
} // namespace keldra
