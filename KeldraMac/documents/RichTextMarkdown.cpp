/*
 * Writes a rich-text document out as Markdown without changing it. markdown walks the root frame
 * in order, sends tables to MarkdownTables and turns each paragraph into its text through
 * blockMarkdown or the caller's own function. blockMarkdown settles the paragraph's type, picks
 * the line prefix and leaves the text after any list marker to inlineMarkdown. That one joins runs
 * of the same style and has wrapped put the markers around them.
 */
#include "documents/RichTextMarkdown.h"

#include "documents/MarkdownTables.h"
#include "documents/RichTextFormats.h"

#include <QFontInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace keldra::RichTextMarkdown {

namespace {

namespace F = RichTextFormats;

qreal pixelSize(const QTextCharFormat& format)
{
    // A font sized in points reports a pixel size of -1; QFontInfo then gives the size it resolves
    // to.
    const QFont font = format.font();
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return QFontInfo(font).pixelSize();
}

// Pasted text without block types: a paragraph all in bold of 20 pixels or more is a heading.
bool isLargeBold(const QTextBlock& block)
{
    // Stays false for a paragraph without text runs, which is therefore no heading.
    bool any = false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (!F::isBold(format) || pixelSize(format) < 20)
            return false;
        any = true;
    }
    return any;
}

QString wrapped(const QString& text, const QTextCharFormat& format, RichBlockType type)
{
    // Code wins over bold and italic: a bold code run is written with backticks alone. Strike-out
    // is added last and so lies outermost, as in "~~**x**~~".
    const bool code = F::isFixedPitch(format);
    // Headings are bold and quotes italic by their own look, so those styles say nothing extra
    // there; without the exceptions a heading would come out as "## **Title**".
    const bool bold = F::isBold(format) && !isHeading(type);
    const bool italic = F::isItalic(format) && type != RichBlockType::blockquote;
    QString piece = text;
    if (code)
        piece = u'`' + piece + u'`';
    else if (bold && italic)
        piece = QStringLiteral("***") + piece + QStringLiteral("***");
    else if (bold)
        piece = QStringLiteral("**") + piece + QStringLiteral("**");
    else if (italic)
        piece = u'*' + piece + u'*';
    if (format.fontStrikeOut())
        piece = QStringLiteral("~~") + piece + QStringLiteral("~~");
    return piece;
}

QString withoutObjects(QString text)
{
    return text.remove(QChar::ObjectReplacementCharacter);
}

} // namespace

// from counts characters from the start of the paragraph; blockMarkdown passes the marker's length
// so that the marker is not written as text.
QString inlineMarkdown(const QTextBlock& block, int from, RichBlockType type)
{
    QString result;
    // Neighbouring runs that differ in nothing Markdown writes (the faint ink of struck text read
    // in, say) are written as one.
    QString pending;
    QTextCharFormat pendingFormat;
    const auto flush = [&] {
        if (!pending.isEmpty())
            result += wrapped(pending, pendingFormat, type);
        pending.clear();
    };
    const int blockStart = block.position();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        // Fragment positions count from the start of the document, so the paragraph's own position
        // is taken off.
        const int start = fragment.position() - blockStart;
        const int end = start + fragment.length();
        if (end <= from)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        // Pictures and other objects write nothing.
        QString text = withoutObjects(fragment.text().mid(std::max(0, from - start)));
        if (text.isEmpty())
            continue;
        if (format.isAnchor() && !format.anchorHref().isEmpty()) {
            // The waiting text precedes the link, so it has to be written first. An anchor without
            // an address is treated as ordinary text.
            flush();
            result += u'[' + text + QStringLiteral("](") + format.anchorHref() + u')';
            continue;
        }
        // Wrapping an empty string leaves just the markers, "****" for bold and nothing for plain,
        // so this compares only what Markdown can show. Without the joining, two bold runs "a" and
        // "b" would give "**a****b**".
        if (!pending.isEmpty() && wrapped(QString(), format, type) != wrapped(QString(), pendingFormat, type))
            flush();
        pending += text;
        pendingFormat = format;
    }
    // The last run has no successor to trigger its writing.
    flush();
    return result;
}

QString blockMarkdown(const QTextBlock& block)
{
    const QString text = block.text();
    // An empty paragraph becomes an empty line whatever its type, so an empty heading leaves no
    // lone "#".
    if (text.isEmpty())
        return {};
    const QTextBlockFormat blockFormat = block.blockFormat();
    QString prefix;
    RichBlockType type = F::blockType(blockFormat);
    // A stored type is taken as it is; only paragraphs without one are judged by their look. A Qt
    // list keeps its type of body and gets its marker through prefix, since Qt draws list markers
    // outside the text.
    if (!F::hasBlockType(blockFormat)) {
        if (const QTextList* list = block.textList()) {
            const QTextListFormat::Style style = list->format().style();
            const bool decimal = style == QTextListFormat::ListDecimal;
            prefix = decimal ? QStringLiteral("1. ") : QStringLiteral("- ");
        } else if (isLargeBold(block)) {
            type = RichBlockType::heading2;
        }
    }
    // Has to follow the guess above, as the marker searched for depends on the type; types other
    // than the two lists have none.
    const QString marker = F::markerOf(type, text);
    const QString inlinePart = inlineMarkdown(block, static_cast<int>(marker.size()), type);
    switch (type) {
    case RichBlockType::body:
        return prefix + inlinePart;
    case RichBlockType::heading1:
        return QStringLiteral("# ") + inlinePart;
    case RichBlockType::heading2:
        return QStringLiteral("## ") + inlinePart;
    case RichBlockType::heading3:
        return QStringLiteral("### ") + inlinePart;
    case RichBlockType::heading4:
        return QStringLiteral("#### ") + inlinePart;
    case RichBlockType::bulletList:
        if (marker.size() == 2 && marker[0] == F::checked && marker[1] == u'\t')
            return QStringLiteral("- [x] ") + inlinePart;
        if (marker.size() == 2 && marker[0] == F::unchecked && marker[1] == u'\t')
            return QStringLiteral("- [ ] ") + inlinePart;
        return QStringLiteral("- ") + inlinePart;
    case RichBlockType::numberedList: {
        const qsizetype stop = text.indexOf(u'.');
        return (stop < 0 ? QStringLiteral("1") : text.left(stop)) + QStringLiteral(". ") + inlinePart;
    }
    case RichBlockType::blockquote:
        return QStringLiteral("> ") + inlinePart;
    case RichBlockType::horizontalRule: {
        // Text typed after the rule's character would otherwise never be written out.
        const QString after = inlineMarkdown(block, 0, RichBlockType::body);
        return after.isEmpty() ? QStringLiteral("---") : QStringLiteral("---\n") + after;
    }
    case RichBlockType::codeBlock:
    case RichBlockType::table:
        // Taken raw: these paragraphs are normally in a fixed-pitch font, and inlineMarkdown would
        // put backticks around each line.
        return withoutObjects(text);
    }
    return inlinePart;
}

QString markdown(const QTextDocument& document, const std::function<QString(const QTextBlock&)>& lineOf)
{
    QStringList lines;
    const QTextFrame* root = document.rootFrame();
    for (QTextFrame::iterator it = root->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* frame = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
                // The empty paragraph a document always holds before a table that starts it.
                if (lines.size() == 1 && lines.first().isEmpty())
                    lines.clear();
                // Keeps a blank line between a table and the text above it, without doubling one
                // already there.
                if (!lines.isEmpty() && !lines.last().isEmpty())
                    lines.append(QString());
                lines.append(MarkdownTables::tableMarkdown(*table));
                lines.append(QString());
            }
            continue;
        }
        const QTextBlock block = it.currentBlock();
        // An empty lineOf selects the standard conversion; otherwise the caller decides the text
        // of every paragraph outside tables.
        lines.append(lineOf ? lineOf(block) : blockMarkdown(block));
    }
    // Drops the blank line added after a closing table along with empty paragraphs at the end, so
    // a document of empty paragraphs alone gives empty text.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

} // namespace keldra::RichTextMarkdown
