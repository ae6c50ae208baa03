/*
 * Turns Markdown text into formatted paragraphs of a QTextDocument, line by line. write splits the
 * text and picks out the constructs that span several lines, code blocks and tables, whose writers
 * return the index of the first line they did not use; other non-empty lines go to writeLine,
 * which chooses the paragraph kind from the start of the line. Headings, list items, quotes and
 * plain text then pass through insertInline for bold, italic, strikethrough, code and links. A
 * single ParagraphWriter carries the cursor through the whole run and decides whether a paragraph
 * needs a new block.
 */
#include "documents/MarkdownRichText.h"

#include "core/SpacesAndTabs.h"
#include "documents/MarkdownTables.h"
#include "documents/RichTextFormats.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <array>
#include <cstring>

namespace keldra::MarkdownRichText {

namespace {

namespace F = RichTextFormats;

// Looked for only at the very start of a line, so an indented fence does not open or close a code
// block.
const QString fence = QStringLiteral("```");

// Writes paragraphs one after another: the first into the document's own first block, each later
// one into a new block.
class ParagraphWriter {
public:
    explicit ParagraphWriter(QTextDocument& document)
        : cursor_(&document)
    {
        cursor_.movePosition(QTextCursor::End);
    }

    bool isEmpty() const { return !started_; }
    QTextCursor& cursor() { return cursor_; }

    // Call this before inserting a paragraph's text. A block that is already there and still
    // empty, the document's first or the one after a grid, is formatted in place; inserting
    // another would leave an empty paragraph in front.
    void begin(const RichTextFormat& format)
    {
        if (started_ && !freshBlock_)
            cursor_.insertBlock(format.block, format.chars);
        else {
            cursor_.setBlockFormat(format.block);
            cursor_.setBlockCharFormat(format.chars);
        }
        started_ = true;
        freshBlock_ = false;
    }

    // After a grid the cursor stands in the empty block that follows it.
    void continueAfterTable()
    {
        // Going to the end is right because writing only ever appends, so nothing but that empty
        // block follows the grid.
        cursor_.movePosition(QTextCursor::End);
        started_ = true;
        freshBlock_ = true;
    }

private:
    QTextCursor cursor_;
    bool started_ = false;
    bool freshBlock_ = false;
};

// One pipe anywhere is enough, so "a|b" counts. Ordinary prose can match too, which is why write
// also asks for a separator row below before it starts a table.
bool isTableLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.contains(u'|') && trimmed.split(u'|').size() > 1;
}

// The fences are kept as paragraphs of their own. For "```cpp", "x", "```" at index 0 it writes
// three paragraphs and returns 3. When the text ends before a closing fence, one is written all
// the same and the number of lines is returned.
qsizetype writeCodeBlock(ParagraphWriter& writer, const QStringList& lines, qsizetype index)
{
    const RichTextFormat code = F::codeBlock();
    writer.begin(code);
    writer.cursor().insertText(fence + trimmedSpacesAndTabs(lines[index].mid(3)), code.chars);
    qsizetype next = index + 1;
    for (; next < lines.size() && !lines[next].startsWith(fence); ++next) {
        writer.begin(code);
        writer.cursor().insertText(lines[next], code.chars);
    }
    writer.begin(code);
    writer.cursor().insertText(fence, code.chars);
    return next < lines.size() ? next + 1 : next;
}

// The caller has checked that the separator row at index + 1 exists. With the header at 4, the
// separator at 5 and rows at 6 and 7, end becomes 8: the grid gets three rows without the
// separator, the text form four paragraphs with it.
qsizetype writeTable(ParagraphWriter& writer, const QStringList& lines, qsizetype index, bool asGrid)
{
    qsizetype end = index + 2;
    while (end < lines.size() && isTableLine(lines[end]))
        ++end;
    if (asGrid) {
        std::vector<QStringList> rows{MarkdownTables::tableCells(lines[index])};
        for (qsizetype i = index + 2; i < end; ++i)
            rows.push_back(MarkdownTables::tableCells(lines[i]));
        // Gives the grid a paragraph of its own after earlier content, so the cursor does not
        // stand in the text before it. At the start of the writing the first block serves as it
        // is.
        if (!writer.isEmpty())
            writer.begin(F::body());
        MarkdownTables::insertGrid(writer.cursor(), rows);
        writer.continueAfterTable();
        return end;
    }
    for (qsizetype i = index; i < end; ++i) {
        const RichTextFormat row = F::tableRow(i == index);
        writer.begin(row);
        writer.cursor().insertText(lines[i], row.chars);
    }
    return end;
}

void writeListItem(ParagraphWriter& writer, RichBlockType type, const QString& marker, const QString& text)
{
    RichTextFormat item = F::listText(type);
    writer.begin(item);
    writer.cursor().insertText(marker, F::markerChars(item.chars));
    insertInline(writer.cursor(), text, item.chars);
}

// Nothing is trimmed, so an indented marker makes a plain body paragraph. The rule marks must be
// the whole line: "----" is body text.
void writeLine(ParagraphWriter& writer, const QString& line)
{
    static const QRegularExpression task(QStringLiteral("^[-*] \\[([ xX])\\] "));
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.\\s"));
    if (line == QLatin1String("---") || line == QLatin1String("***") || line == QLatin1String("___")) {
        const RichTextFormat rule = F::horizontalRule();
        writer.begin(rule);
        writer.cursor().insertText(QString(QChar::ObjectReplacementCharacter), rule.chars);
        return;
    }
    static const std::array<std::pair<const char*, RichBlockType>, 4> headings{
        {{"#### ", RichBlockType::heading4}, {"### ", RichBlockType::heading3}, {"## ", RichBlockType::heading2},
            {"# ", RichBlockType::heading1}}};
    // Each prefix includes its space, so "## " cannot be taken for "# ", and five or more number
    // signs fall through to body text.
    for (const auto& [prefix, type] : headings) {
        if (line.startsWith(QLatin1String(prefix))) {
            const RichTextFormat heading = F::heading(type);
            writer.begin(heading);
            insertInline(writer.cursor(), line.mid(qsizetype(strlen(prefix))), heading.chars);
            return;
        }
    }
    // Has to come before the plain bullet test, which "- [x] Buy" would pass as well. The match
    // covers six characters, leaving "Buy" as the item's text.
    if (const QRegularExpressionMatch match = task.match(line); match.hasMatch()) {
        const bool isChecked = match.captured(1).compare(QLatin1String("x"), Qt::CaseInsensitive) == 0;
        writeListItem(writer, RichBlockType::bulletList, QString(isChecked ? F::checked : F::unchecked) + u'\t',
            line.mid(match.capturedLength()));
        return;
    }
    if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "))) {
        writeListItem(writer, RichBlockType::bulletList, QString(F::bullet) + u'\t', line.mid(2));
        return;
    }
    // The number is kept as typed, not counted anew: "12. Pay" gets the marker "12." with a tab,
    // and the text after the four matched characters is "Pay".
    if (const QRegularExpressionMatch match = numbered.match(line); match.hasMatch()) {
        writeListItem(writer, RichBlockType::numberedList, match.captured(1) + QStringLiteral(".\t"),
            line.mid(match.capturedLength()));
        return;
    }
    if (line.startsWith(QLatin1String("> "))) {
        const RichTextFormat quote = F::blockquote();
        writer.begin(quote);
        insertInline(writer.cursor(), line.mid(2), quote.chars);
        return;
    }
    const RichTextFormat body = F::body();
    writer.begin(body);
    insertInline(writer.cursor(), line, body.chars);
}

struct InlineState {
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
};

// Code shuts out bold and italic but not strikethrough. The bold and italic flags stay set in the
// state meanwhile, so they take effect again after the closing backtick.
QTextCharFormat runFormat(const QTextCharFormat& base, const InlineState& state)
{
    QTextCharFormat format = base;
    if (state.code) {
        format.setFont(F::codeFont());
    } else {
        if (state.bold)
            format.setFontWeight(QFont::Bold);
        if (state.italic)
            format.setFontItalic(true);
    }
    if (state.strike) {
        format.setFontStrikeOut(true);
        format.setProperty(F::faintInkProperty, true);
    }
    return format;
}

// A link's text and address when "[" at index starts one: the text up to the first "](" after
// it, the address up to the first ")" after that.
bool readLink(const QString& line, qsizetype index, QString& text, QString& address, qsizetype& end)
{
    const qsizetype middle = line.indexOf(QLatin1String("]("), index + 1);
    if (middle < 0)
        return false;
    const qsizetype close = line.indexOf(u')', middle + 2);
    if (close < 0)
        return false;
    // For "[a](b)" at index 0, middle is 2 and close is 5, which gives "a", "b" and end 6. The
    // results are written only on success.
    text = line.mid(index + 1, middle - index - 1);
    address = line.mid(middle + 2, close - middle - 2);
    end = close + 1;
    return true;
}

} // namespace

QString normalizedLineEnds(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    // Pairs go first. Were single returns replaced before them, "a\r\nb" would become "a\n\nb" and
    // gain an empty line.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

// The document is not cleared: the writer starts at its end and formats the last block there as
// its first paragraph. The edit block makes the whole writing one step for undo, so its begin and
// end have to stay paired.
void write(QTextDocument& document, const QString& markdown, bool tablesAsGrid)
{
    // CR LF and a lone CR end a line as a line feed does. Kept in the line, a carriage return
    // would end its paragraph in the editor too: an empty paragraph after every line, and a CR LF
    // document saved with every line doubled.
    const QStringList lines = normalizedLineEnds(markdown).split(u'\n');
    ParagraphWriter writer(document);
    writer.cursor().beginEditBlock();
    qsizetype index = 0;
    while (index < lines.size()) {
        const QString& line = lines[index];
        // Fences are tested before tables, and writeCodeBlock consumes the lines up to the closing
        // one, so pipes inside code never start a table.
        if (line.startsWith(fence)) {
            index = writeCodeBlock(writer, lines, index);
            continue;
        }
        if (isTableLine(line) && index + 1 < lines.size() && MarkdownTables::isTableSeparatorRow(lines[index + 1])) {
            index = writeTable(writer, lines, index, tablesAsGrid);
            continue;
        }
        ++index;
        // Once there is content, each blank line becomes an empty body paragraph, the last one
        // included: "a\n" splits into "a" and "" and gives two paragraphs.
        if (line.isEmpty()) {
            // Blank lines before the first content leave nothing behind.
            if (!writer.isEmpty())
                writer.begin(F::body());
            continue;
        }
        writeLine(writer, line);
    }
    writer.cursor().endEditBlock();
}

// Collects plain characters in a buffer and writes them as one run whenever a mark changes the
// format. The state is new for each call, so a mark left open lasts to the end of its line and
// does not reach the next paragraph.
void insertInline(QTextCursor& cursor, const QString& line, const QTextCharFormat& base)
{
    InlineState state;
    QString buffer;
    // Must run before a flag is changed, as the buffered text belongs to the old state: "a**b**c"
    // becomes plain "a", bold "b" and plain "c".
    const auto flush = [&] {
        if (!buffer.isEmpty())
            cursor.insertText(buffer, runFormat(base, state));
        buffer.clear();
    };
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        // Inside code only a backtick has meaning; stars, tildes and brackets are kept as text.
        if (state.code) {
            if (c == u'`') {
                flush();
                state.code = false;
            } else {
                buffer.append(c);
            }
            ++i;
            continue;
        }
        QString text;
        QString address;
        qsizetype end = 0;
        if (c == u'[' && readLink(line, i, text, address, end)) {
            flush();
            QTextCharFormat link = base;
            link.setFontUnderline(true);
            link.setProperty(F::linkProperty, true);
            // An address that is empty or fails strict parsing leaves the text looking like a
            // link, underlined and marked with linkProperty, but gives it no anchor.
            if (const QUrl url(address, QUrl::StrictMode); !address.isEmpty() && url.isValid()) {
                link.setAnchor(true);
                link.setAnchorHref(address);
            }
            if (!text.isEmpty())
                cursor.insertText(text, link);
            i = end;
        } else if (line.mid(i, 2) == QLatin1String("**")) {
            // Double stars are tested before the single one, which would otherwise read them as
            // italic switched on and off again. In "***a***" each group of three is therefore bold
            // first, then italic.
            flush();
            state.bold = !state.bold;
            i += 2;
        } else if (line.mid(i, 2) == QLatin1String("~~")) {
            flush();
            state.strike = !state.strike;
            i += 2;
        } else if (c == u'*') {
            flush();
            state.italic = !state.italic;
            ++i;
        } else if (c == u'`') {
            flush();
            state.code = true;
            ++i;
        } else {
            buffer.append(c);
            ++i;
        }
    }
    // Writes what follows the last mark; a line without marks is inserted here in one run.
    flush();
}

} // namespace keldra::MarkdownRichText
