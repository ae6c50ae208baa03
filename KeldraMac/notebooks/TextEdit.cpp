/*
 * Works out the editing aids of a code cell as values: each rule reads the text and the selection
 * and returns the edit to apply, or a position, without changing anything itself. The helpers
 * first find the line or the neighbouring characters, and the rules build the replaced range, the
 * new text and the caret from them. Positions count UTF-16 units, and the caret refers to the text
 * after the edit. Selections must lie within the text, as the rules don't check them.
 */
#include "notebooks/TextEdit.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace keldra {

namespace {

const QString textEditIndentUnit = QStringLiteral("    ");

bool isIndentBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

constexpr std::array<std::pair<char16_t, char16_t>, 3> textEditBracketPairs{{{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}}};

std::optional<QChar> closingBracketOf(QChar c)
{
    for (const auto& [opening, closing] : textEditBracketPairs)
        if (c == opening)
            return QChar(closing);
    return std::nullopt;
}

std::optional<QChar> openingBracketOf(QChar c)
{
    for (const auto& [opening, closing] : textEditBracketPairs)
        if (c == closing)
            return QChar(opening);
    return std::nullopt;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Example: in "ab\ncd", position 4 finds the break at 2 and gives 3. With no break, lastIndexOf
// gives -1 and the sum is 0. Position 0 is handled apart because Qt reads a start of -1 as the
// last character.
qsizetype lineStartBefore(const QString& text, qsizetype position)
{
    return position == 0 ? 0 : text.lastIndexOf(u'\n', position - 1) + 1;
}

// Whether the code point that ends just before the position is a letter or a number.
bool letterOrNumberBefore(const QString& text, qsizetype position)
{
    if (position <= 0 || position > text.size())
        return false;
    const QChar last = text.at(position - 1);
    // A character outside the basic plane takes two units, and half of it alone is no letter, so
    // the pair is joined before the test.
    if (last.isLowSurrogate() && position >= 2 && text.at(position - 2).isHighSurrogate())
        return QChar::isLetterOrNumber(QChar::surrogateToUcs4(text.at(position - 2), last));
    return last.isLetterOrNumber();
}

// Whether the code point that starts at the position is a letter or a number.
bool letterOrNumberAt(const QString& text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return false;
    const QChar first = text.at(position);
    if (first.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        return QChar::isLetterOrNumber(QChar::surrogateToUcs4(first, text.at(position + 1)));
    return first.isLetterOrNumber();
}

// The whole lines a selection touches, with the last one's line break. A selection that ends
// right after a line break does not touch the line after it.
TextRange touchedLines(const QString& text, TextRange selection)
{
    const qsizetype start = lineStartBefore(text, selection.start);
    const qsizetype end = selection.start + selection.length;
    if (selection.length > 0 && text.at(end - 1) == u'\n')
        return {start, end - start};
    const qsizetype lineBreak = text.indexOf(u'\n', end);
    return {start, (lineBreak < 0 ? text.size() : lineBreak + 1) - start};
}

// Counts at most four spaces and stops at anything else: "  x" gives 2, and a line that starts
// with a tab gives 0.
qsizetype leadingSpacesToOutdent(const QString& line)
{
    qsizetype count = 0;
    while (count < std::min<qsizetype>(4, line.size()) && line.at(count) == u' ')
        ++count;
    return count;
}

} // namespace

TextEdit TextEdit::newline(const QString& text, TextRange selection, const QString& language)
{
    const qsizetype lineStart = lineStartBefore(text, selection.start);
    const QStringView before = QStringView(text).mid(lineStart, selection.start - lineStart);
    qsizetype indentLength = 0;
    while (indentLength < before.size() && isIndentBlank(before.at(indentLength)))
        ++indentLength;
    const QString indent = before.left(indentLength).toString();
    // Blanks before the caret are skipped, so "if x:  " still counts as ending in a colon. A line
    // of blanks alone has no last character and keeps its indentation.
    qsizetype trimmedEnd = before.size();
    while (trimmedEnd > indentLength && isIndentBlank(before.at(trimmedEnd - 1)))
        --trimmedEnd;
    const std::optional<QChar> last =
        trimmedEnd > indentLength ? std::optional<QChar>(before.at(trimmedEnd - 1)) : std::nullopt;
    const std::optional<QChar> closing = last ? closingBracketOf(*last) : std::nullopt;
    const bool deeper = (language == u"python" && last == QChar(u':')) || closing.has_value();
    const QString newIndent = deeper ? indent + textEditIndentUnit : indent;

    const qsizetype after = selection.start + selection.length;
    // Example: in "  f()" with the caret at 4, the indentation is 2 and the new one 6. The text
    // inserted is a break, six spaces, a break and two spaces, and the caret lands at 4 + 1 + 6 =
    // 11, the end of the middle line.
    if (closing && after < text.size() && text.at(after) == *closing)
        return {selection, u'\n' + newIndent + u'\n' + indent, selection.start + 1 + newIndent.size()};
    const QString replacement = u'\n' + newIndent;
    return {selection, replacement, selection.start + replacement.size()};
}

TextEdit TextEdit::indent(const QString& text, TextRange selection, bool outdent)
{
    if (!outdent && selection.length == 0)
        return {{selection.start, 0}, textEditIndentUnit, selection.start + textEditIndentUnit.size()};

    const TextRange block = touchedLines(text, selection);
    QStringList lines = text.mid(block.start, block.length).split(u'\n');
    // Splitting "a\n" gives "a" and an empty string that isn't a line of the block. It is taken
    // off so that it gets no indentation, and the break is put back after joining.
    const bool finalBreak = lines.size() > 1 && lines.last().isEmpty();
    if (finalBreak)
        lines.removeLast();

    // The caret moves with the first line only, as it lands where the selection started. When
    // outdenting, the shift stops at the line start: with the caret at column 2 and four spaces
    // removed it is -2, not -4, which would reach into the line before.
    qsizetype shift = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (outdent) {
            const qsizetype removed = leadingSpacesToOutdent(lines[i]);
            lines[i].remove(0, removed);
            if (i == 0)
                shift = -std::min(removed, selection.start - block.start);
        } else {
            lines[i].prepend(textEditIndentUnit);
        }
    }
    if (!outdent)
        shift = textEditIndentUnit.size();
    QString replacement = lines.join(u'\n');
    if (finalBreak)
        replacement += u'\n';
    return {block, replacement, selection.start + shift};
}

std::optional<TextEdit> TextEdit::pairing(QChar character, const QString& text, TextRange selection)
{
    const qsizetype start = selection.start;
    const qsizetype after = start + selection.length;
    // Tested before pairing, because a quote both opens and closes: typed in front of the same
    // quote, it must step over it and not insert another pair. A closing bracket that has nothing
    // to step over falls through and is typed as it is.
    const bool closes = openingBracketOf(character).has_value() || isQuote(character);
    if (closes && selection.length == 0 && start < text.size() && text.at(start) == character)
        return TextEdit{{start, 0}, QString(), start + 1};

    const QString selected = text.mid(start, selection.length);
    // The caret goes behind the enclosed text and before the closing bracket: three characters
    // selected at 2 give 2 + 1 + 3 = 6.
    if (const std::optional<QChar> closing = closingBracketOf(character))
        return TextEdit{selection, character + selected + *closing, start + 1 + selected.size()};
    if (!isQuote(character))
        return std::nullopt;
    // A quote that touches a word on either side stays single, as the apostrophe in "don't" does.
    if (letterOrNumberBefore(text, start) || letterOrNumberAt(text, after))
        return std::nullopt;
    return TextEdit{selection, character + selected + character, start + 1 + selected.size()};
}

std::optional<qsizetype> TextEdit::matchingBracket(const QString& text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return std::nullopt;
    const QChar at = text.at(position);
    const std::optional<QChar> closing = closingBracketOf(at);
    const std::optional<QChar> opening = openingBracketOf(at);
    if (!closing && !opening)
        return std::nullopt;
    const QChar partner = closing ? *closing : *opening;
    // An opening bracket is searched forwards, a closing one backwards.
    const qsizetype step = closing ? 1 : -1;
    // The loop starts on the bracket itself, so depth is 1 from the first step. In "(a(b))" from
    // 0, depth rises to 2 at 2, falls to 1 at 4, and 5 is the match. Brackets of other kinds are
    // ignored, while those inside strings or comments count like the rest.
    int depth = 0;
    for (qsizetype i = position; i >= 0 && i < text.size(); i += step) {
        const QChar c = text.at(i);
        if (c == at) {
            ++depth;
        } else if (c == partner) {
            if (depth == 1)
                return i;
            --depth;
        }
    }
    return std::nullopt;
}

} // namespace keldra
