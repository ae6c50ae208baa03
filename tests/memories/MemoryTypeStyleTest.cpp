/*
 * Compares the tint, palette tint and background of nine memory types with fixed colours, mostly
 * in their light form, and looks up the context packs of two types.
 */
#include "memories/MemoryTypeStyle.h"

#include "app/ContextPackDefinition.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(MemoryTypeStyleTest, TypeColoursFollowTheirAccents)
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
        {MemoryType::standup, 0x0D9488, 0x0D9488, 0xF0FDFA},
        {MemoryType::quickCapture, 0xB85520, 0xB85520, 0xFFF7ED},
        {MemoryType::interview, 0xD97706, 0xD97706, 0xFFFBEB},
        {MemoryType::decisionRecord, 0x57534E, 0x78716C, 0xF5F5F4},
        {MemoryType::researchNotes, 0x52796F, 0x5B8579, 0xF0FDF4},
        {MemoryType::ideaBrainstorm, 0xEA580C, 0xEA580C, 0xFFF7ED},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(memory_type::toRaw(row.type).toStdString());
        // The mask removes the alpha byte that rgb() puts above the colour, as the table holds
        // plain RRGGBB values.
        EXPECT_EQ(memory_type::tintColor(row.type).light().rgb() & 0xFFFFFF, row.tint);
        EXPECT_EQ(memory_type::paletteTint(row.type).light().rgb() & 0xFFFFFF, row.paletteTint);
        EXPECT_EQ(memory_type::backgroundColor(row.type).light().rgb() & 0xFFFFFF, row.background);
        // Compared as whole values, alpha included: these backgrounds do not change with the
        // theme, unlike the quick capture palette tint checked below the loop.
        EXPECT_EQ(memory_type::backgroundColor(row.type).dark(), memory_type::backgroundColor(row.type).light());
    }
    EXPECT_EQ(memory_type::paletteTint(MemoryType::quickCapture).dark().rgb() & 0xFFFFFF, 0xD0652Au);
    EXPECT_EQ(memory_type::contextPack(MemoryType::textNote), nullptr);
    // ASSERT and not EXPECT, since the next line dereferences the pointer and the text note shows
    // that null is a possible answer.
    ASSERT_NE(memory_type::contextPack(MemoryType::quickCapture), nullptr);
    EXPECT_FALSE(memory_type::contextPack(MemoryType::quickCapture)->offered);
}

} // namespace
} // namespace keldra
