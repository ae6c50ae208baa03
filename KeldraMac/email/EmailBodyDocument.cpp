/*
 * Turns the blocks of a parsed email into text blocks of a QTextDocument, one for each row with a
 * valid index. build() walks the rows with a single cursor: a block first gets its block format
 * and base character format, then its runs are inserted, and highlight marks are merged over the
 * finished text. Fonts and formats are kept in per-thread maps, keyed by the values they are made
 * from. The public font and padding helpers rest on the same figures as the written text, so
 * measurements taken with them agree with it.
 */
#include "email/EmailBodyDocument.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace keldra {

namespace {

// Made once per size and weight on each thread: every font made looks the system font up again.
QFont bodyFont(qreal pointSize, QFont::Weight weight = QFont::Normal)
{
    // Has no size limit, unlike the maps behind madeOnce, because fontSpec yields only a handful
    // of sizes and weights.
    thread_local std::map<std::pair<qreal, int>, QFont> made;
    const auto key = std::make_pair(pointSize, int(weight));
    auto found = made.find(key);
    if (found == made.end())
        found = made.emplace(key, Fonts::system(pointSize, weight)).first;
    return found->second;
}

bool isHeading(const EmailBlock& block)
{
    return block.kind.kase == EmailBlock::Kind::Case::heading;
}

struct FontSpec {
    qreal pointSize;
    QFont::Weight weight = QFont::Normal;
};

FontSpec fontSpec(const EmailBlock& block, bool compact)
{
    // Quiet is tested before the heading kind, so a quiet heading gets the small normal font,
    // though it keeps its heading level and heading line spacing.
    if (block.quiet)
        return {compact ? 11.0 : 12.0};
    if (isHeading(block)) {
        switch (block.kind.level) {
        case 1:
            return compact ? FontSpec{15, QFont::DemiBold} : FontSpec{30, QFont::Bold};
        case 2:
            return compact ? FontSpec{15, QFont::DemiBold} : FontSpec{22, QFont::Bold};
        case 3:
            return {compact ? 13.0 : 18.0, QFont::DemiBold};
        // Takes every level outside 1 to 3.
        default:
            return {compact ? 13.0 : 16.0, QFont::DemiBold};
        }
    }
    return {compact ? 13.0 : 15.0};
}

// Caches made per thread stay small: emails have few looks, but an odd indent makes a new one.
template <typename Key, typename Value>
const Value& madeOnce(std::map<Key, Value>& made, const Key& key, const std::function<Value()>& make)
{
    constexpr std::size_t limit = 256;
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    // Dropping the whole map bounds its memory without tracking use. It is cleared before the
    // insertion, so the returned reference points at a live entry, but a later call may clear the
    // map again: callers copy the value at once.
    if (made.size() >= limit)
        made.clear();
    return made.emplace(key, make()).first->second;
}

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor blockColour(const EmailBlock& block)
{
    if (block.quiet || block.quoteDepth > 0)
        return Palette::mutedInk();
    return isHeading(block) ? Palette::primaryText() : Palette::strongText();
}

qreal lineSpacing(const EmailBlock& block, bool compact)
{
    if (compact || isHeading(block))
        return 2;
    return block.quiet ? 3 : 6;
}

// Blocks share few formats: each is made once, and Qt's format table then finds a shared format's
// hash already computed.
QTextBlockFormat blockFormat(const EmailBlock& block, bool compact, bool first)
{
    const qreal top = first || block.continuation ? 0 : EmailBodyDocument::topPadding(block, compact);
    const qreal leading = EmailBodyDocument::leadingPadding(block, compact);
    const Qt::Alignment alignment = EmailBodyDocument::alignment(block.alignment);
    const qreal spacing = lineSpacing(block, compact);
    // -1 marks a block that is not a heading; a value below 0 leaves the format's heading level
    // unset.
    const int heading = isHeading(block) ? block.kind.level : -1;
    using Key = std::tuple<qreal, qreal, int, qreal, int, int>;
    // The key holds every value the lambda reads. A new property on the format needs a place in
    // the key too, or blocks that differ only in that property would share one format.
    thread_local std::map<Key, QTextBlockFormat> made;
    return madeOnce<Key, QTextBlockFormat>(made, Key{top, leading, int(alignment), spacing, block.quoteDepth, heading}, [&] {
        QTextBlockFormat format;
        format.setTopMargin(top);
        format.setLeftMargin(leading);
        format.setAlignment(alignment);
        // This line height type adds the spacing between lines instead of fixing the height of a
        // line, so it works with any font size.
        format.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
        format.setProperty(EmailBodyDocument::quoteDepthProperty, block.quoteDepth);
        if (heading >= 0)
            format.setHeadingLevel(heading);
        return format;
    });
}

// Layers a run's styles, then its link look, over the block's base format. An image run is drawn
// as faint italic text; if it is also a link, the link's colour replaces the faint ink because
// links are handled last.
QTextCharFormat runFormat(const EmailBlock& block, const EmailInline& run, const EmailDocument& document,
                          const QTextCharFormat& base)
{
    QTextCharFormat format = base;
    const bool strong = run.styles.contains(EmailInline::Style::strong);
    const bool emphasis = run.styles.contains(EmailInline::Style::emphasis) || run.styles.contains(EmailInline::Style::image);
    if (strong)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(emphasis);
    if (run.styles.contains(EmailInline::Style::image))
        format.setForeground(Palette::faintInk());
    // A link index outside the document's list leaves the run styled but without an anchor, and
    // keeps the lookup below in range.
    if (!run.link || *run.link < 0 || *run.link >= qsizetype(document.links.size()))
        return format;
    format.setAnchor(true);
    // The anchor carries the link's index, not its target, so the target has to be looked up in
    // document.links.
    format.setAnchorHref(QStringLiteral("keldra-email-link://") + QString::number(*run.link));
    // The warning is tested before the heading, so a warned link is red and dotted inside a
    // heading as well.
    if (document.links[std::size_t(*run.link)].warning) {
        format.setForeground(Palette::red());
        format.setUnderlineStyle(QTextCharFormat::DotLine);
        format.setUnderlineColor(blockColour(block));
    } else if (isHeading(block)) {
        format.setForeground(Palette::primaryText());
        format.setFontUnderline(false);
    } else {
        format.setForeground(Palette::accent());
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setUnderlineColor(withAlpha(Palette::accent(), 0.4));
    }
    return format;
}

// Lays the mark over text that is already inserted. Merging sets only the background and
// underline, so the runs' fonts, ink and anchors stay. Offsets count from the block's start and
// exclude the upper end: 2 to 5 in a block starting at 40 selects positions 42 to 45.
void markHighlights(QTextCursor& cursor, int blockStart, qsizetype length, const std::vector<EmailRange>& ranges)
{
    QTextCharFormat mark;
    mark.setBackground(withAlpha(Palette::accent(), 0.28));
    mark.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    mark.setUnderlineColor(Palette::accent());
    for (const EmailRange& range : ranges) {
        // An empty, reversed or out-of-range highlight is skipped whole, not clipped; clipping
        // aside, a position past the block would mark the text of another one.
        if (range.lower >= range.upper || range.upper > length || range.lower < 0)
            continue;
        cursor.setPosition(blockStart + int(range.lower));
        cursor.setPosition(blockStart + int(range.upper), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
    cursor.clearSelection();
}

// The plain text format of a block's runs: the font and colour of its kind.
QTextCharFormat baseFormat(const EmailBlock& block, bool compact)
{
    // Few looks among many blocks: each is made once per thread, font and colour.
    const FontSpec font = fontSpec(block, compact);
    // The colour is part of the key, so when the palette gives another colour a new format is made
    // instead of reusing the old one.
    const QColor colour = blockColour(block);
    using Key = std::tuple<qreal, int, QRgb>;
    thread_local std::map<Key, QTextCharFormat> made;
    return madeOnce<Key, QTextCharFormat>(made, Key{font.pointSize, int(font.weight), colour.rgba()}, [&] {
        QTextCharFormat base;
        base.setFont(bodyFont(font.pointSize, font.weight));
        base.setForeground(colour);
        return base;
    });
}

void writeBlock(QTextCursor& cursor, const EmailDocument& document, const EmailBlock& block, bool compact,
                bool firstInDocument, const EmailBodyDocument::Marks& marks)
{
    const QTextCharFormat base = baseFormat(block, compact);
    // The text's first line draws at the top of its view whatever its margin: the view's holder
    // gives the padding above it.
    const QTextBlockFormat format = blockFormat(block, compact, firstInDocument);
    // A cleared document still holds one empty block. The first block formats that one in place;
    // inserting another would leave an empty line at the top.
    if (firstInDocument) {
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(base);
    } else {
        cursor.insertBlock(format, base);
    }
    const int blockStart = cursor.position();
    for (const EmailInline& run : block.inlines) {
        if (run.display.isEmpty())
            continue;
        // Plain runs, the most, take the block's own format as it is.
        const bool plain = run.styles.isEmpty() && !run.link;
        // insertText starts a new block at a newline. displayed() replaces newlines first, which
        // keeps one text block for each id that build() returns.
        cursor.insertText(EmailBodyDocument::displayed(run.display), plain ? base : runFormat(block, run, document, base));
    }
    const auto marked = marks.find(block.id);
    if (marked != marks.end()) {
        markHighlights(cursor, blockStart, cursor.position() - blockStart, marked->second);
        // Marking left the cursor inside or at the end of a marked range; the next block has to be
        // inserted after the whole text.
        cursor.movePosition(QTextCursor::End);
    }
}

} // namespace

std::vector<qsizetype> EmailBodyDocument::build(QTextDocument& text, const EmailDocument& document,
                                                const std::vector<Row>& rows, bool compact, const Marks& marks)
{
    std::vector<qsizetype> ids;
    text.clear();
    text.setDocumentMargin(0);
    QTextCursor cursor(&text);
    cursor.beginEditBlock();
    bool first = true;
    for (const Row& row : rows) {
        // A skipped row adds neither a text block nor an id, so the two stay in step, and first
        // stays true until a block is really written. With no valid row the ids are empty,
        // although the document still holds its one empty block.
        if (row.block < 0 || row.block >= qsizetype(document.blocks.size()))
            continue;
        const EmailBlock& block = document.blocks[std::size_t(row.block)];
        writeBlock(cursor, document, block, compact, first, marks);
        ids.push_back(block.id);
        first = false;
    }
    cursor.endEditBlock();
    return ids;
}

QString EmailBodyDocument::displayed(QString text)
{
    // Most runs hold neither, and are kept without a copy.
    const auto breaks = [](QChar c) { return c == u'\n' || c == u'\r'; };
    if (std::none_of(text.cbegin(), text.cend(), breaks))
        return text;
    // Each character is replaced by exactly one other: "a\r\nb" becomes a, zero-width space, line
    // separator, b, and b is still at offset 3.
    for (QChar& c : text) {
        if (c == u'\n')
            c = QChar::LineSeparator;
        else if (c == u'\r')
            c = QChar(0x200B);
    }
    return text;
}

QFont EmailBodyDocument::font(const EmailBlock& block, bool compact)
{
    const FontSpec spec = fontSpec(block, compact);
    return bodyFont(spec.pointSize, spec.weight);
}

qreal EmailBodyDocument::topPadding(const EmailBlock& block, bool compact)
{
    if (block.continuation)
        return 0;
    switch (block.kind.kase) {
    case EmailBlock::Kind::Case::heading:
        return compact ? 8 : 24;
    case EmailBlock::Kind::Case::listItem:
        return compact ? 4 : 8;
    case EmailBlock::Kind::Case::picture:
        return compact ? 8 : 16;
    case EmailBlock::Kind::Case::paragraph:
    case EmailBlock::Kind::Case::rule:
        break;
    }
    return compact || block.quiet ? 8 : 16;
}

Qt::Alignment EmailBodyDocument::alignment(EmailAlignment alignment)
{
    switch (alignment) {
    case EmailAlignment::center:
        return Qt::AlignHCenter;
    case EmailAlignment::trailing:
        return Qt::AlignRight;
    case EmailAlignment::leading:
        break;
    }
    return Qt::AlignLeft;
}

qreal EmailBodyDocument::cappedIndent(const EmailBlock& block, bool compact)
{
    // Without the finite check a NaN would pass through the clamp into the margins and the format
    // map's key, where it breaks the ordering. An indent of 60 gives 48, or 24 when compact; a
    // negative one gives 0.
    return std::isfinite(block.indent) ? std::clamp(block.indent, 0.0, indentCap(compact)) : 0.0;
}

qreal EmailBodyDocument::leadingPadding(const EmailBlock& block, bool compact)
{
    // A level 3 list item with an indent of 10, quoted twice, gets 10 + 2 * 16 + 4 + 2 * 10 = 66.
    // Pictures take the indent but no quote padding.
    qreal padding = cappedIndent(block, compact);
    if (block.kind.kase == EmailBlock::Kind::Case::listItem)
        padding += std::max(block.kind.level - 1, 0) * 16 + 4;
    if (block.kind.kase != EmailBlock::Kind::Case::picture)
        padding += block.quoteDepth * 10;
    return padding;
}

} // namespace keldra
