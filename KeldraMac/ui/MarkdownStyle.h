#pragma once

#include "ui/Color.h"

#include <QFont>

#include <array>
#include <optional>

namespace keldra {

// The text roles a Markdown renderer styles separately.
enum class MarkdownRole {
    heading1,
    heading2,
    heading3,
    heading4,
    heading5,
    heading6,
    body,
    codeBlock,
    blockQuote,
    tableHeader,
    tableBody,
    inlineMath,
    displayMath,
};
constexpr std::size_t markdownRoleCount = 13;

// One font per text role.
using MarkdownFontGroup = std::array<QFont, markdownRoleCount>;
// One foreground per text role; none inherits the text colour.
using MarkdownForegroundGroup = std::array<std::optional<Color>, markdownRoleCount>;

enum class MarkdownTableStyle { gitHub };
enum class MarkdownQuoteStyle { plain, gitHub };

// Everything the document builder needs to give Markdown its look.
struct MarkdownStyle {
    MarkdownFontGroup fonts;
    MarkdownForegroundGroup foregrounds;
    Color textColor;
    MarkdownTableStyle tableStyle = MarkdownTableStyle::gitHub;
    MarkdownQuoteStyle quoteStyle = MarkdownQuoteStyle::plain;
    // Extra space between the lines of a paragraph.
    qreal lineSpacing = 0;
    // Space between block components.
    qreal componentSpacing = defaultComponentSpacing;

    static constexpr qreal defaultComponentSpacing = 12;

    // The renderer's own fonts and colours.
    static MarkdownStyle standard();
    const QFont& font(MarkdownRole role) const { return fonts[std::size_t(role)]; }
    const std::optional<Color>& foreground(MarkdownRole role) const { return foregrounds[std::size_t(role)]; }
};

// The Charter fonts of documents and serif text.
struct CharterFontGroup {
    MarkdownFontGroup fonts() const;
};

// Headings of all six levels in the green; everything else inherits.
struct VantleHeadingStyleGroup {
    Color vantleGreen;
    MarkdownForegroundGroup foregrounds() const;
};

// Sets the space between block components; absent leaves the renderer's default.
struct MarkdownComponentSpacingModifier {
    std::optional<qreal> spacing;
    void apply(MarkdownStyle& style) const;
};
// A Charter face for a weight: the bold face for bold, semibold and medium, else the roman face.
QFont charterFont(QFont::Weight weight, qreal size);
// The system's monospaced face at a size in points.
QFont monospacedFont(qreal size);

} // namespace keldra
