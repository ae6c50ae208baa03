/*
 * Translates block types to their raw names and back through one table indexed by the enum's
 * value.
 */
#include "documents/RichBlockType.h"

#include <array>

namespace keldra {

namespace {

// The order must follow the enum: bulletList has value 5 and its name sits at index 5. A type
// inserted in one place only would shift the names of those after it.
constexpr std::array<const char*, 11> richBlockTypeNames{"body", "heading1", "heading2", "heading3", "heading4",
    "bulletList", "numberedList", "blockquote", "horizontalRule", "codeBlock", "table"};

} // namespace

QString toRaw(RichBlockType type)
{
    return QString::fromLatin1(richBlockTypeNames[static_cast<std::size_t>(type)]);
}

std::optional<RichBlockType> richBlockTypeFromRaw(const QString& raw)
{
    // The match is exact, so "Heading1" gives no type.
    for (std::size_t i = 0; i < richBlockTypeNames.size(); ++i) {
        if (raw == QLatin1String(richBlockTypeNames[i]))
            return static_cast<RichBlockType>(i);
    }
    return std::nullopt;
}

bool isHeading(RichBlockType type)
{
    return type == RichBlockType::heading1 || type == RichBlockType::heading2 || type == RichBlockType::heading3
        || type == RichBlockType::heading4;
}

} // namespace keldra
