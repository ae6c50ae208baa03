/*
 * Turns a kind of plan action into its label, symbol and colours. The label comes from the raw
 * value; the rest is read from one constant table through styleOf, which uses the enum value as
 * the row index. The table must therefore keep the order of TaskActionType, or kinds take on each
 * other's look.
 */
#include "tasks/TaskActionTypeStyle.h"

#include <array>
#include <cstdint>

namespace keldra::task_action_type {

namespace {

// Colours are 0xRRGGBB. The opacity belongs to the dark background alone; the light one is used as
// it stands.
struct Style {
    const char* symbol;
    std::uint32_t tint;
    std::uint32_t backgroundLight;
    std::uint32_t backgroundDark;
    double darkOpacity;
};

// In case order. Families share backgrounds; tints within a family may differ.
constexpr std::array<Style, 16> styles{{
    {"envelope", 0x3B82F6, 0xEFF6FF, 0x3B82F6, 0.12},
    {"doc.text", 0x8B5CF6, 0xF5F3FF, 0x8B5CF6, 0.14},
    {"doc.richtext", 0xF59E0B, 0xFFFBEB, 0xF59E0B, 0.12},
    {"clock", 0x16A34A, 0xF0FDF4, 0x22C55E, 0.12},
    {"chart.bar", 0xEA580C, 0xFFF7ED, 0xF97316, 0.12},
    {"doc.text.magnifyingglass", 0x8B5CF6, 0xF5F3FF, 0x8B5CF6, 0.14},
    {"doc.plaintext", 0x16A34A, 0xF0FDF4, 0x22C55E, 0.12},
    {"megaphone", 0xEF4444, 0xFEF2F2, 0xEF4444, 0.12},
    {"newspaper", 0x8B5CF6, 0xF5F3FF, 0x8B5CF6, 0.14},
    {"map", 0xF59E0B, 0xFFFBEB, 0xF59E0B, 0.12},
    {"list.bullet", 0xF59E0B, 0xFFFBEB, 0xF59E0B, 0.12},
    {"paintbrush", 0x9333EA, 0xFAF5FF, 0x9333EA, 0.14},
    {"pencil.and.ruler", 0x9333EA, 0xFAF5FF, 0x9333EA, 0.14},
    {"eye", 0xF97316, 0xFFF7ED, 0xF97316, 0.12},
    {"rectangle.on.rectangle", 0x2563EB, 0xEFF6FF, 0x3B82F6, 0.12},
    {"paperplane", 0xEF4444, 0xFEF2F2, 0xEF4444, 0.12},
}};

const Style& styleOf(TaskActionType type)
{
    // at() throws std::out_of_range for a value past the last row, so a new case needs its row
    // here.
    return styles.at(static_cast<std::size_t>(type));
}

} // namespace

QString displayName(TaskActionType type)
{
    const QString raw = toRaw(type);
    // Only the first letter changes: "ab-cd" would become "Ab-cd".
    return raw.left(1).toUpper() + raw.mid(1);
}

QString systemImage(TaskActionType type)
{
    return QString::fromLatin1(styleOf(type).symbol);
}

QColor tint(TaskActionType type)
{
    return Color::fromHex(styleOf(type).tint);
}

Color tintBackground(TaskActionType type)
{
    const Style& style = styleOf(type);
    return Color::adaptive(Color::fromHex(style.backgroundLight), style.backgroundDark, style.darkOpacity);
}

} // namespace keldra::task_action_type
