#include "notebooks/views/HighlightedCode.h"

#include <QTextCharFormat>

#include <optional>

namespace keldra {

namespace {

std::optional<QString>& lastHighlightTheme()
{
    static std::optional<QString> name;
    return name;
}

void keepColoursOnly(QTextCharFormat& format)
{
    static const int fontProperties[] = {QTextFormat::FontFamilies, QTextFormat::FontStyleName, QTextFormat::FontPointSize,
                                         QTextFormat::FontPixelSize, QTextFormat::FontWeight, QTextFormat::FontItalic,
                                         QTextFormat::FontFixedPitch, QTextFormat::FontStyleHint};
    for (const int property : fontProperties)
        format.clearProperty(property);
    format.clearBackground();
}

} // namespace

HighlightedText highlightedCode(const QString& code, const QString& language, bool darkAppearance)
{
    CodeHighlighter& highlighter = CodeHighlighter::shared();
    if (language.isEmpty() || !highlighter.supportedLanguages().contains(language))
        return {code, {}};
    const QString wanted = darkAppearance ? QStringLiteral("atom-one-dark") : QStringLiteral("github");
    if (lastHighlightTheme() != wanted) {
        highlighter.setTheme(wanted);
        lastHighlightTheme() = wanted;
    }
    std::optional<HighlightedText> highlighted = highlighter.highlight(code, language);
    if (!highlighted)
        return {code, {}};
    for (QTextLayout::FormatRange& range : highlighted->formats)
        keepColoursOnly(range.format);
    return std::move(*highlighted);
}

} // namespace keldra
