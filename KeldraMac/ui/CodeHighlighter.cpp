/*
 * Colours code in two steps: highlight() turns the tokenizer's output into a gapless run of format
 * ranges, and write() later inserts text and ranges at a cursor. The ranges are computed from the
 * theme held at that moment, so a result made before setTheme() keeps its old colours until
 * highlight() runs again. The theme pointer starts at a built-in theme and is replaced only by a
 * successful lookup, so it is never null.
 */
#include "ui/CodeHighlighter.h"

#include "core/CodeLanguage.h"
#include "ui/CodeTheme.h"

#include <QTextCursor>

#include <utility>

namespace keldra {

namespace {

QTextLayout::FormatRange codeFormatRange(qsizetype start, qsizetype length, QTextCharFormat format)
{
    QTextLayout::FormatRange range;
    range.start = static_cast<int>(start);
    range.length = static_cast<int>(length);
    range.format = std::move(format);
    return range;
}

QTextCharFormat plainCodeFormat(const CodeTheme& theme)
{
    QTextCharFormat format;
    format.setForeground(theme.foreground);
    return format;
}

} // namespace

void HighlightedText::write(QTextCursor& cursor) const
{
    // Without ranges the text simply takes the format the cursor already has.
    if (formats.isEmpty()) {
        cursor.insertText(text);
        return;
    }
    // Taken once before the first insert, because inserting formatted text changes what
    // charFormat() returns and one stretch's colour would leak into the next.
    const QTextCharFormat base = cursor.charFormat();
    int done = 0;
    for (const QTextLayout::FormatRange& range : formats) {
        // Ranges must come in ascending order without overlap: done only moves forward, and text
        // before it is not revisited.
        if (range.start > done)
            cursor.insertText(text.mid(done, range.start - done), base);
        QTextCharFormat format = base;
        format.merge(range.format);
        cursor.insertText(text.mid(range.start, range.length), format);
        done = range.start + range.length;
    }
    if (done < text.size())
        cursor.insertText(text.mid(done), base);
}

CodeHighlighter& CodeHighlighter::shared()
{
    static CodeHighlighter highlighter;
    return highlighter;
}

CodeHighlighter::CodeHighlighter() : theme_(CodeTheme::named(QStringLiteral("github"))) {}

QStringList CodeHighlighter::supportedLanguages() const
{
    return CodeLanguage::names();
}

bool CodeHighlighter::setTheme(const QString& name)
{
    const CodeTheme* theme = CodeTheme::named(name);
    if (!theme)
        return false;
    theme_ = theme;
    // Counts setting the same theme again too, but not a failed lookup.
    ++themeChanges_;
    return true;
}

std::optional<HighlightedText> CodeHighlighter::highlight(const QString& code, const QString& language) const
{
    const CodeLanguage* rules = CodeLanguage::named(language);
    if (!rules)
        return std::nullopt;
    HighlightedText result{code, {}};
    qsizetype done = 0;
    for (const CodeToken& token : CodeTokenizer::tokenize(*rules, code)) {
        // Fills the gap before a token: with tokens at 0 to 3 and 4 to 6, the character at 3 gets
        // its own range in the theme's text colour.
        if (token.start > done)
            result.formats.append(codeFormatRange(done, token.start - done, plainCodeFormat(*theme_)));
        result.formats.append(codeFormatRange(token.start, token.length, theme_->format(token.kind)));
        done = token.start + token.length;
    }
    if (done < code.size())
        result.formats.append(codeFormatRange(done, code.size() - done, plainCodeFormat(*theme_)));
    return result;
}

} // namespace keldra
