#include "memories/MemoryTypeStyle.h"

#include "app/ContextPackDefinition.h"
#include "app/MemoryTypeContextPack.h"
#include "ui/AccentPalette.h"
#include "ui/Palette.h"

namespace keldra::memory_type {

namespace {

// The accent palette's index of each type, in declaration order.
int accentIndex(MemoryType type)
{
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
    return 7;
}

} // namespace

const ContextPackDefinition* contextPack(MemoryType type)
{
    return ContextPackDefinition::byId(contextPackId(type));
}

Color paletteTint(MemoryType type)
{
    if (type == MemoryType::quickCapture)
        return Palette::shared()[Palette::Entry::accent];
    return Color(accent_palette::accentForeground(accentIndex(type)));
}

Color tintColor(MemoryType type)
{
    switch (type) {
    case MemoryType::meeting:
        return Color(Color::fromHex(0x2D6A4F));
    case MemoryType::oneOnOne:
        return Color(Color::fromHex(0x475569));
    case MemoryType::interview:
        return Color(Color::fromHex(0xD97706));
    case MemoryType::decisionRecord:
        return Color(Color::fromHex(0x57534E));
    case MemoryType::researchNotes:
        return Color(Color::fromHex(0x52796F));
    case MemoryType::ideaBrainstorm:
        return Color(Color::fromHex(0xEA580C));
    default:
        return paletteTint(type);
    }
}

Color backgroundColor(MemoryType type)
{
    return Color(accent_palette::accentBackground(accentIndex(type)));
}

} // namespace keldra::memory_type
