/*
 * Looks a document kind up in a fixed table of colour groups and returns the pair of the first
 * group that lists it. Kinds outside the table are then tested for the email family, and the rest
 * get grey.
 */
#include "documents/AssetKindColors.h"

#include "api/models/AssetKindDefinition.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace keldra {

namespace {

struct KindColourGroup {
    std::initializer_list<const char*> kinds;
    std::uint32_t first;
    std::uint32_t second;
};

const std::array<KindColourGroup, 10>& kindColourGroups()
{
    static const std::array<KindColourGroup, 10> groups{{
        {{"email"}, 0x3B82F6, 0x06B6D4},
        {{"proposal", "statement-of-work", "decision-memo"}, 0x9333EA, 0xEC4899},
        {{"review"}, 0xF59E0B, 0xF97316},
        {{"brief", "summary", "one-pager", "memo", "status-update"}, 0x10B981, 0x14B8A6},
        {{"outline", "slides", "slide-deck", "agenda", "checklist", "talking-points"}, 0x6366F1, 0x3B82F6},
        {{"creative"}, 0xF43F5E, 0xEF4444},
        {{"minutes", "meeting-minutes", "meeting-summary"}, 0x3B82F6, 0x06B6D4},
        {{"scientific"}, 0x0EA5E9, 0x6366F1},
        {{"design-doc", "prd", "report", "postmortem"}, 0x8B5CF6, 0x6366F1},
        {{"taskplan"}, 0x22C55E, 0x10B981},
    }};
    return groups;
}

std::pair<Color, Color> solidKindPair(std::uint32_t first, std::uint32_t second)
{
    // One value per colour, where the grey fallback gives each colour two.
    return {Color(Color::fromHex(first)), Color(Color::fromHex(second))};
}

} // namespace

std::pair<Color, Color> assetKindColors(const QString& kind)
{
    for (const KindColourGroup& group : kindColourGroups()) {
        // The comparison is exact and case-sensitive: "memo" reaches the fourth group and gets
        // 0x10B981 and 0x14B8A6, while "Memo" matches no entry.
        for (const char* name : group.kinds) {
            if (kind == QLatin1String(name))
                return solidKindPair(group.first, group.second);
        }
    }
    // The table lists only "email" itself; this catches the family's other kinds, with the same
    // pair as the table's email row.
    if (AssetKindDefinition::isEmail(kind))
        return solidKindPair(0x3B82F6, 0x06B6D4);
    return {Color(Color::fromHex(0xA3A3A3), Color::fromHex(0x8C847E)),
            Color(Color::fromHex(0x737373), Color::fromHex(0xA39B95))};
}

} // namespace keldra
