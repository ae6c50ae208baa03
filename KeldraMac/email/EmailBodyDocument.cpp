#include "email/EmailBodyDocument.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <map>

namespace keldra {

namespace {

// Made once per size and weight on each thread: every font made looks the system font up again.
QFont bodyFont(qreal pointSize, QFont::Weight weight = QFont::Normal)
{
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

QTextBlockFormat blockFormat(const EmailBlock& block, bool compact, bool first)
{
    QTextBlockFormat format;
    format.setTopMargin(first || block.continuation ? 0 : EmailBodyDocument::topPadding(block, compact));
    format.setLeftMargin(EmailBodyDocument::leadingPadding(block, compact));
    format.setAlignment(EmailBodyDocument::alignment(block.alignment));
    format.setLineHeight(lineSpacing(block, compact), QTextBlockFormat::LineDistanceHeight);
    format.setProperty(EmailBodyDocument::quoteDepthProperty, block.quoteDepth);
    if (isHeading(block))
        format.setHeadingLevel(block.kind.level);
    return format;
}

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
    if (!run.link || *run.link < 0 || *run.link >= qsizetype(document.links.size()))
        return format;
    format.setAnchor(true);
    format.setAnchorHref(QStringLiteral("keldra-email-link://") + QString::number(*run.link));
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

void markHighlights(QTextCursor& cursor, int blockStart, qsizetype length, const std::vector<EmailRange>& ranges)
{
    QTextCharFormat mark;
    mark.setBackground(withAlpha(Palette::accent(), 0.28));
    mark.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    mark.setUnderlineColor(Palette::accent());
    for (const EmailRange& range : ranges) {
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
    thread_local std::map<std::pair<QString, QRgb>, QTextCharFormat> made;
    const QFont font = EmailBodyDocument::font(block, compact);
    const QColor colour = blockColour(block);
    const auto key = std::make_pair(font.key(), colour.rgba());
    auto found = made.find(key);
    if (found == made.end()) {
        QTextCharFormat base;
        base.setFont(font);
        base.setForeground(colour);
        found = made.emplace(key, base).first;
    }
    return found->second;
}

void writeBlock(QTextCursor& cursor, const EmailDocument& document, const EmailBlock& block, bool compact,
                bool firstInDocument, bool firstRow, const EmailBodyDocument::Marks& marks)
{
    const QTextCharFormat base = baseFormat(block, compact);
    if (firstInDocument) {
        cursor.setBlockFormat(blockFormat(block, compact, firstRow));
        cursor.setBlockCharFormat(base);
    } else {
        cursor.insertBlock(blockFormat(block, compact, firstRow), base);
    }
    const int blockStart = cursor.position();
    for (const EmailInline& run : block.inlines) {
        if (run.display.isEmpty())
            continue;
        // Plain runs, the most, take the block's own format as it is.
        const bool plain = run.styles.isEmpty() && !run.link;
        cursor.insertText(EmailBodyDocument::displayed(run.display), plain ? base : runFormat(block, run, document, base));
    }
    const auto marked = marks.find(block.id);
    if (marked != marks.end()) {
        markHighlights(cursor, blockStart, cursor.position() - blockStart, marked->second);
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
        if (row.block < 0 || row.block >= qsizetype(document.blocks.size()))
            continue;
        const EmailBlock& block = document.blocks[std::size_t(row.block)];
        writeBlock(cursor, document, block, compact, first, row.number == 0, marks);
        ids.push_back(block.id);
        first = false;
    }
    cursor.endEditBlock();
    return ids;
}

QString EmailBodyDocument::displayed(QString text)
{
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
    if (block.quiet)
        return bodyFont(compact ? 11 : 12);
    if (isHeading(block)) {
        switch (block.kind.level) {
        case 1:
            return compact ? bodyFont(15, QFont::DemiBold) : bodyFont(30, QFont::Bold);
        case 2:
            return compact ? bodyFont(15, QFont::DemiBold) : bodyFont(22, QFont::Bold);
        case 3:
            return bodyFont(compact ? 13 : 18, QFont::DemiBold);
        default:
            return bodyFont(compact ? 13 : 16, QFont::DemiBold);
        }
    }
    return bodyFont(compact ? 13 : 15);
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
    return std::isfinite(block.indent) ? std::clamp(block.indent, 0.0, indentCap(compact)) : 0.0;
}

qreal EmailBodyDocument::leadingPadding(const EmailBlock& block, bool compact)
{
    qreal padding = cappedIndent(block, compact);
    if (block.kind.kase == EmailBlock::Kind::Case::listItem)
        padding += std::max(block.kind.level - 1, 0) * 16 + 4;
    if (block.kind.kase != EmailBlock::Kind::Case::picture)
        padding += block.quoteDepth * 10;
    return padding;
}

} // namespace keldra
