/*
 * Maps a memory type to its context pack and its colours. Two colours go through one accent index,
 * so a type's tint and background come from the same palette entry, apart from quick captures. The
 * deeper tint has fixed values for four types and falls back to the palette tint for the others.
 */
#include "memories/MemoryTypeStyle.h"

#include "app/ContextPackDefinition.h"
#include "app/MemoryTypeContextPack.h"
#include "ui/AccentPalette.h"
#include "ui/Palette.h"

namespace keldra::memory_type {

namespace {

// The accent palette's index of each type's colours.
int memoryTypeAccentIndex(MemoryType type)
{
    // There is no default label, so a compiler that checks enum switches can point out a type
    // added without an index. The return after the switch serves values outside the enumerators.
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

QColor paletteTint(MemoryType type)
{
    // Quick captures take the application accent here, although their background still uses index
    // 1, which they share with idea brainstorms.
    if (type == MemoryType::quickCapture)
        return Palette::accent();
    return accent_palette::accentForeground(memoryTypeAccentIndex(type));
}

QColor backgroundColor(MemoryType type)
{
    return accent_palette::accentBackground(memoryTypeAccentIndex(type));
}

QColor tintColor(MemoryType type)
{
    // A standup, for example, has no fixed colour and ends up with the accent foreground of index
    // 4.
    switch (type) {
    case MemoryType::meeting:
        return QColor(0x2D, 0x6A, 0x4F);
    case MemoryType::oneOnOne:
        return QColor(0x47, 0x55, 0x69);
    case MemoryType::decisionRecord:
        return QColor(0x57, 0x53, 0x4E);
    case MemoryType::researchNotes:
        return QColor(0x52, 0x79, 0x6F);
    default:
        return paletteTint(type);
    }
}

} // namespace keldra::memory_type
