/*
 * Holds the built-in colour themes and turns a token kind into a text format. Each theme is a
 * table whose positions must match the values of CodeTokenKind, since color() indexes it directly.
 */
#include "ui/CodeTheme.h"

#include <QFont>

namespace keldra {

namespace {

// Colours in the order of CodeTokenKind: keyword, builtIn, type, literal, number, string, comment,
// title, meta, variable, attribute, emphasis, strong.
CodeTheme codeThemeOf(const char* name, QRgb foreground, QRgb background, std::array<QRgb, codeTokenKindCount> colors,
                      bool italicComments)
{
    // QColor built from a QRgb ignores the alpha byte, so six-digit values such as 0x24292E come
    // out opaque.
    CodeTheme theme{QString::fromLatin1(name), QColor(foreground), QColor(background), {}, italicComments};
    for (std::size_t i = 0; i < colors.size(); ++i)
        theme.colors[i] = QColor(colors[i]);
    return theme;
}

} // namespace

QTextCharFormat CodeTheme::format(CodeTokenKind kind) const
{
    QTextCharFormat format;
    // Only the foreground is set, so merging this format keeps the font family and size of the
    // text beneath.
    format.setForeground(color(kind));
    if (kind == CodeTokenKind::emphasis || (kind == CodeTokenKind::comment && italicComments))
        format.setFontItalic(true);
    if (kind == CodeTokenKind::strong)
        format.setFontWeight(QFont::Bold);
    return format;
}

const CodeTheme* CodeTheme::named(const QString& name)
{
    // Built on the first call and kept until the program ends, so callers can hold the returned
    // pointers and compare them to tell themes apart. Names match exactly, including case.
    static const CodeTheme github = codeThemeOf(
        "github", 0x24292E, 0xFFFFFF,
        {0xD73A49, 0xE36209, 0xD73A49, 0x005CC5, 0x005CC5, 0x032F62, 0x6A737D, 0x6F42C1, 0x005CC5, 0x005CC5, 0x005CC5,
         0x24292E, 0x24292E},
        false);
    static const CodeTheme atomOneDark = codeThemeOf(
        "atom-one-dark", 0xABB2BF, 0x282C34,
        {0xC678DD, 0xE6C07B, 0xD19A66, 0x56B6C2, 0xD19A66, 0x98C379, 0x5C6370, 0x61AEEE, 0x61AEEE, 0xD19A66, 0xD19A66,
         0xC678DD, 0xD19A66},
        true);
    if (name == github.name)
        return &github;
    if (name == atomOneDark.name)
        return &atomOneDark;
    return nullptr;
}

} // namespace keldra
