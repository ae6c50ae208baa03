/*
 * Gives each memory type a text colour and a badge background. Backgrounds come from the accent
 * palette through memoryTypeAccentIndex; text colours are mostly set one by one, and the rest use
 * the same index, so a standup takes both its colours from slot 4.
 */
#include "recording/views/MemoryTypeColors.h"

#include "ui/AccentPalette.h"
#include "ui/Color.h"
#include "ui/Palette.h"

namespace keldra {

namespace {

int memoryTypeAccentIndex(MemoryType type)
{
    // There is no default case, so compilers that check enum switches can warn when a new type is
    // not handled.
    switch (type) {
    case MemoryType::userInterview:
    case MemoryType::researchNotes:
        return 0;
    case MemoryType::quickCapture:
    case MemoryType::ideaBrainstorm:
        return 1;
    case MemoryType::oneOnOne:
        return 2;
    case MemoryType::meeting:
        return 3;
    case MemoryType::standup:
    case MemoryType::actionPlan:
        return 4;
    case MemoryType::jobInterview:
    case MemoryType::decisionRecord:
        return 5;
    case MemoryType::interview:
        return 6;
    case MemoryType::textNote:
    case MemoryType::qaSession:
        return 7;
    }
    // Reached only by a value outside the cases above, which is treated like a meeting.
    return 3;
}

} // namespace

QColor memoryTypeTint(MemoryType type)
{
    switch (type) {
    case MemoryType::textNote:
    case MemoryType::qaSession:
        return Color::fromHex(0x2563EB);
    case MemoryType::meeting:
        return Color::fromHex(0x2D6A4F);
    case MemoryType::oneOnOne:
        return Color::fromHex(0x475569);
    case MemoryType::quickCapture:
        return Palette::accent();
    case MemoryType::interview:
        return Color::fromHex(0xD97706);
    case MemoryType::decisionRecord:
        return Color::fromHex(0x57534E);
    case MemoryType::researchNotes:
        return Color::fromHex(0x52796F);
    case MemoryType::ideaBrainstorm:
        return Color::fromHex(0xEA580C);
    case MemoryType::standup:
    // Types that share a background can differ here: a user interview takes the foreground of slot
    // 0, while research notes has a fixed colour.
    case MemoryType::userInterview:
    case MemoryType::jobInterview:
    case MemoryType::actionPlan:
        return accent_palette::accentForeground(memoryTypeAccentIndex(type));
    }
    return Color::fromHex(0x2D6A4F);
}

QColor memoryTypeBackground(MemoryType type)
{
    return accent_palette::accentBackground(memoryTypeAccentIndex(type));
}

} // namespace keldra
