/*
 * Builds the block and character formats for each kind of paragraph, and reads kinds and inline
 * styles back out of formats. Every paragraph look goes through makeFormat, which stores the
 * type's raw name as a block property, and blockType recovers the type from that property. forType
 * picks the builder for a given type. List markers are ordinary characters of the paragraph:
 * listText lays out the room for them, markerChars flags them and markerOf finds them again in the
 * text.
 */
#include "documents/RichTextFormats.h"

#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextOption>

namespace keldra::RichTextFormats {

namespace {

RichTextFormat makeFormat(RichBlockType type, const QFont& font, qreal lineSpacing, qreal before, qreal after)
{
    RichTextFormat format;
    format.block.setProperty(blockTypeProperty, toRaw(type));
    // LineDistanceHeight adds this many pixels between lines; it is not a factor of the line
    // height.
    format.block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    // A margin of 0 is left unset: Qt's layout reads both margins of every paragraph it moves, and
    // an unset one is the cheaper read.
    if (before != 0)
        format.block.setTopMargin(before);
    if (after != 0)
        format.block.setBottomMargin(after);
    format.chars.setFont(font);
    return format;
}

qreal listIndent(RichBlockType type)
{
    return type == RichBlockType::numberedList ? 28 : 24;
}

} // namespace

// Looking a face up asks the font database, which is slow: each face and size is made once.
QFont serifFont(const QString& postScriptName, qreal size)
{
    static QHash<QString, QFont> faces;
    // The key needs both parts, as in "Charter-Bold/22", or headings of different sizes would
    // share one font.
    const QString key = postScriptName + u'/' + QString::number(size);
    auto found = faces.constFind(key);
    if (found == faces.cend())
        found = faces.insert(key, Fonts::named(postScriptName, size));
    return *found;
}

QFont codeFont()
{
    static const QFont code = [] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(14);
        font.setWeight(QFont::Normal);
        // The flag travels with the font into a character format, where isFixedPitch looks for it
        // first.
        font.setFixedPitch(true);
        return font;
    }();
    return code;
}

bool isFixedPitch(const QTextCharFormat& format)
{
    if (format.fontFixedPitch())
        return true;
    // Catches text that only names its font, such as "Courier New", without the fixed pitch flag.
    const QStringList families = format.fontFamilies().toStringList();
    for (const QString& family : families) {
        const QString lower = family.toLower();
        if (lower.contains(QLatin1String("mono")) || lower.contains(QLatin1String("courier")))
            return true;
    }
    return false;
}

bool isBold(const QTextCharFormat& format)
{
    // A threshold, so heavier weights such as Black count as bold while DemiBold does not.
    return format.fontWeight() >= QFont::Bold;
}

bool isItalic(const QTextCharFormat& format)
{
    return format.fontItalic();
}

RichTextFormat body()
{
    return makeFormat(RichBlockType::body, serifFont(QStringLiteral("Charter-Roman"), 17), 6, 0, 14);
}

RichTextFormat heading(RichBlockType type)
{
    // heading4 has the body's size of 17, so only its face and spacing set it apart.
    const qreal size = type == RichBlockType::heading2 ? 22
        : type == RichBlockType::heading3              ? 18
        : type == RichBlockType::heading4              ? 17
                                                       : 28;
    const QFont bold = serifFont(QStringLiteral("Charter-Bold"), size);
    switch (type) {
    case RichBlockType::heading2:
        return makeFormat(type, bold, 4, 24, 8);
    case RichBlockType::heading3:
        return makeFormat(type, bold, 4, 20, 6);
    case RichBlockType::heading4:
        return makeFormat(type, bold, 4, 16, 4);
    default:
        return makeFormat(type, bold, 4, 28, 10);
    }
}

// The marker and its tab fill the first line up to the indent, where the item text and every
// continuation line start.
RichTextFormat listText(RichBlockType type)
{
    RichTextFormat format = makeFormat(type, serifFont(QStringLiteral("Charter-Roman"), 17), 4, 0, 4);
    const qreal indent = listIndent(type);
    format.block.setLeftMargin(indent);
    // For a bullet item, the margin of 24 and the text indent of -24 start the first line at 0,
    // and the tab stop at 24 brings the item text back to the margin.
    format.block.setTextIndent(-indent);
    format.block.setTabPositions({QTextOption::Tab(indent, QTextOption::LeftTab)});
    return format;
}

RichTextFormat listMarker(RichBlockType type)
{
    // Only the characters differ from the item text: marker and text share one paragraph and so
    // must agree on its block format.
    RichTextFormat format = listText(type);
    format.chars = markerChars(format.chars);
    return format;
}

QTextCharFormat markerChars(const QTextCharFormat& chars)
{
    // Works on a copy, so the marker keeps the paragraph's font and the caller's format stays
    // unflagged.
    QTextCharFormat marker = chars;
    marker.setProperty(markerProperty, true);
    return marker;
}

RichTextFormat blockquote()
{
    RichTextFormat format
        = makeFormat(RichBlockType::blockquote, serifFont(QStringLiteral("Charter-Italic"), 17), 4, 12, 12);
    format.block.setLeftMargin(20);
    return format;
}

RichTextFormat codeBlock()
{
    RichTextFormat format = makeFormat(RichBlockType::codeBlock, codeFont(), 3, 0, 2);
    format.block.setLeftMargin(8);
    return format;
}

RichTextFormat horizontalRule()
{
    RichTextFormat format = makeFormat(RichBlockType::horizontalRule, Fonts::system(1), 0, 20, 20);
    // Qt passes a character with an object type to the handler registered for that type, so the
    // rule is drawn as an object and not as a glyph.
    format.chars.setObjectType(ruleObjectType);
    return format;
}

RichTextFormat tableRow(bool isHeader)
{
    // Rows below the header use the fixed-pitch font, in which cells padded with spaces line up.
    return makeFormat(RichBlockType::table, isHeader ? serifFont(QStringLiteral("Charter-Bold"), 17) : codeFont(),
        2, 0, 0);
}

RichTextFormat forType(RichBlockType type)
{
    switch (type) {
    case RichBlockType::body:
        return body();
    case RichBlockType::heading1:
    case RichBlockType::heading2:
    case RichBlockType::heading3:
    case RichBlockType::heading4:
        return heading(type);
    case RichBlockType::bulletList:
    case RichBlockType::numberedList:
        return listText(type);
    case RichBlockType::blockquote:
        return blockquote();
    case RichBlockType::codeBlock:
        return codeBlock();
    case RichBlockType::horizontalRule:
        return horizontalRule();
    case RichBlockType::table:
        return tableRow(false);
    }
    // Reached only with a value outside the enum.
    return body();
}

RichBlockType blockType(const QTextBlockFormat& format)
{
    return richBlockTypeFromRaw(format.stringProperty(blockTypeProperty)).value_or(RichBlockType::body);
}

bool hasBlockType(const QTextBlockFormat& format)
{
    // Tells a paragraph explicitly marked as body from one with no type at all; blockType reports
    // body for both. The Markdown writer guesses a kind only for the second.
    return format.hasProperty(blockTypeProperty);
}

QString markerOf(RichBlockType type, const QString& text)
{
    if (type == RichBlockType::bulletList) {
        // The size test comes first because both characters are read. A space may stand in for the
        // tab after a bullet but not after a check box.
        if (text.size() >= 2
            && ((text[1] == u'\t' && (text[0] == bullet || text[0] == unchecked || text[0] == checked))
                || (text[0] == bullet && text[1] == u' ')))
            return text.left(2);
        return {};
    }
    if (type == RichBlockType::numberedList) {
        // "12.\tMilk" gives the 4 characters "12.\t", while "12. Milk" with a space gives none.
        // The expression is static so that it is compiled once.
        static const QRegularExpression numbered(QStringLiteral("^\\d+\\.\\t"));
        return numbered.match(text).captured(0);
    }
    return {};
}

} // namespace keldra::RichTextFormats
