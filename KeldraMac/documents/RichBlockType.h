#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The kind of one paragraph of the rich-text editor.
enum class RichBlockType {
    body,
    heading1,
    heading2,
    heading3,
    heading4,
    bulletList,
    numberedList,
    blockquote,
    horizontalRule,
    codeBlock,
    table,
};

QString toRaw(RichBlockType type);
std::optional<RichBlockType> richBlockTypeFromRaw(const QString& raw);

bool isHeading(RichBlockType type);

} // namespace keldra
