#pragma once

#include <QString>

#include <array>

namespace keldra {

// The formats a Markdown editor applies, in declaration order.
enum class MarkdownFormat {
    bold,
    italic,
    heading1,
    heading2,
    heading3,
    bulletList,
    numberedList,
    blockquote,
    code,
    link,
    strikethrough,
    clearFormatting,
};

namespace markdown_format {

inline constexpr std::array allCases{MarkdownFormat::bold, MarkdownFormat::italic, MarkdownFormat::heading1,
    MarkdownFormat::heading2, MarkdownFormat::heading3, MarkdownFormat::bulletList, MarkdownFormat::numberedList,
    MarkdownFormat::blockquote, MarkdownFormat::code, MarkdownFormat::link, MarkdownFormat::strikethrough,
    MarkdownFormat::clearFormatting};

// The case name ("bold", "heading1", ...).
QString id(MarkdownFormat format);
// The symbol name its button shows.
QString symbol(MarkdownFormat format);
// The tooltip of its control.
QString helpText(MarkdownFormat format);

} // namespace markdown_format

} // namespace keldra
