/*
 * Measures and paints one memory row from an item and its state, keeping nothing between calls.
 * layout turns a rectangle into the places of icon, title, star, dot, snippet, badge and date;
 * heightForWidth, paint and starHitArea all go through it, so the height, the drawing and the
 * click area agree. Title and snippet are built as text documents, and the snippet is built once
 * to measure it and again to draw it. A change to a font, inset or line limit must therefore reach
 * both the measuring and the painting side.
 */
#include "memories/views/MacMemoryRow.h"

#include "app/ContextPackDefinition.h"
#include "memories/views/MemoryListQuery.h"
#include "memories/MemoryTypeStyle.h"
#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/FavoriteStarButton.h"
#include "ui/Fonts.h"
#include "ui/IconFillStyle.h"
#include "ui/InlineMarkdownText.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal memoryIconSide = 22;
constexpr qreal memoryColumnGap = 8;
constexpr qreal memoryLineGap = 6;
constexpr qreal memoryMetaTop = 2;
constexpr qreal memoryDotSide = 6;
// Shared by building, measuring and fitting the snippet; with different limits the text would be
// cut or leave a gap.
constexpr int memorySnippetLines = 3;

// Used only to measure the title line, while buildTitle passes size 13 and medium weight itself;
// the two must stay the same.
QFont rowTitleFont()
{
    return Fonts::system(13, QFont::Medium);
}

// Measures and draws the line of a live recording; buildSnippet gives its size of 12 separately.
QFont rowSecondLineFont()
{
    return Fonts::system(12);
}

QFont rowBadgeFont()
{
    return Fonts::system(10, QFont::Medium);
}

QFont rowDateFont()
{
    return Fonts::system(11);
}

// Rounded up so that a fractional height, say 14.3, reserves 15 and does not clip the glyphs.
qreal rowLineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

QSizeF rowStarBox()
{
    return QSizeF(FavoriteStarButton::boxSize(StarPosition::titleRow));
}

// The star can be taller than the text, so the higher of the two decides and both are centred in
// it.
qreal rowTitleLineHeight()
{
    return std::max(rowLineHeight(rowTitleFont()), rowStarBox().height());
}

// The 4 is the inset of 2 above and 2 below that paintRowBadge takes off again.
qreal rowBadgeHeight()
{
    return rowLineHeight(rowBadgeFont()) + 4;
}

QColor rowMutedTextColor(bool isSelected)
{
    return isSelected ? Palette::accentText() : Palette::mutedInk();
}

// The height of the first lines of a laid-out one-paragraph document.
qreal rowShownHeight(const QTextDocument& document, int lineLimit)
{
    // Asking the size lays the text out: before that its block has no lines to count.
    const qreal full = document.size().height();
    // Only the first block is looked at, which is enough because the document holds a single
    // paragraph.
    const QTextLayout* layout = document.firstBlock().layout();
    if (!layout || layout->lineCount() <= lineLimit)
        return full;
    const QTextLine last = layout->lineAt(lineLimit - 1);
    // The bottom of the last line shown, from the document's top: with a limit of 3, a block at 0
    // and a third line at 32 that is 16 high, the result is 48.
    return layout->position().y() + last.y() + last.height();
}

// Marks the search's matches in the text as drawn, so markup hidden by the styling never shifts
// the marks.
void rowMarkMatches(QTextDocument& document, const MemoryListQuery* search, bool dark)
{
    if (!search || search->isBlank())
        return;
    const QString shown = document.toPlainText();
    QTextCharFormat mark;
    mark.setBackground(Palette::shared()[Palette::Entry::highlightFill].resolve(dark));
    // The ranges are found in the document's plain text, whose offsets serve as cursor positions.
    // Merging sets the background alone and keeps the font and colour of the styled text.
    for (const TextRange& range : search->ranges(shown)) {
        QTextCursor cursor(&document);
        cursor.setPosition(int(range.start));
        cursor.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
}

// Zero means no second line, and layout then leaves out both the line and its gap. A live
// recording has one line of fixed text, whatever the item's snippet.
qreal rowSnippetHeight(const MemoryItem& item, const MacMemoryRowState& state, qreal width)
{
    if (state.isLiveRecording)
        return rowLineHeight(rowSecondLineFont());
    if (item.snippet.isEmpty())
        return 0;
    QTextDocument document;
    // Built as for light mode: the flag only picks colours here, which do not change the height.
    MacMemoryRow::buildSnippet(item, state, false, document);
    // The height depends on where the lines wrap, so the width must be set before measuring.
    document.setTextWidth(width);
    return std::ceil(rowShownHeight(document, memorySnippetLines));
}

void paintRowIcon(QPainter& painter, const QRectF& box, const MemoryItem& item, const MacMemoryRowState& state, bool dark)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    if (state.isLiveRecording) {
        QColor halo = Palette::accent();
        halo.setAlphaF(0.15f);
        painter.setBrush(halo);
        painter.drawEllipse(box);
        // The origin moves to the icon's centre so that the pulse scales the dot around its
        // middle. The halo is already drawn and keeps its size and opacity.
        painter.translate(box.center());
        painter.scale(state.pulseScale, state.pulseScale);
        painter.setOpacity(state.pulseOpacity);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(QRectF(-4, -4, 8, 8));
        painter.restore();
        return;
    }
    painter.setBrush(IconFillStyle{memory_type::paletteTint(item.type)}.gradient(box, dark));
    painter.drawEllipse(box);
    // The symbol is made for the device's pixel ratio to stay sharp; a painter without a device
    // counts as 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = Symbols::pixmap(MacMemoryRow::symbolName(item.type), 10, Qt::white, ratio);
    const QSizeF size = symbol.deviceIndependentSize();
    // The target is in logical units and the source in pixels: at ratio 2 a pixmap 20 pixels wide
    // is drawn 10 wide.
    painter.drawPixmap(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), symbol,
                       QRectF(symbol.rect()));
    painter.restore();
}

// A document draws from its own origin, so the painter is moved to the box. The clip cuts off
// whatever reaches beyond the measured height or width.
void paintRowDocument(QPainter& painter, QTextDocument& document, const QRectF& box)
{
    painter.save();
    painter.translate(box.topLeft());
    const QRectF shown(0, 0, box.width(), box.height());
    painter.setClipRect(shown);
    document.drawContents(&painter, shown);
    painter.restore();
}

void paintRowBadge(QPainter& painter, const MacMemoryRow::Layout& layout, const MemoryItem& item,
                const MacMemoryRowState& state, bool dark)
{
    painter.save();
    QPainterPath shape;
    shape.addRoundedRect(layout.badge, 8, 8);
    // The insets of 6 at the sides and 2 above and below are the 12 and 4 that layout and
    // rowBadgeHeight add to the text.
    QRectF text = layout.badge.adjusted(6, 2, -6, -2);
    if (state.isLiveRecording) {
        painter.fillPath(shape, Palette::orangeTint());
        painter.setPen(QPen(Palette::shared()[Palette::Entry::orangeBorder].resolve(dark), 0.5));
        painter.drawPath(shape);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(QRectF(text.left(), text.center().y() - memoryDotSide / 2, memoryDotSide, memoryDotSide));
        // The dot of 6 and a gap of 4 push the text 10 to the right; layout widens a recording's
        // badge by the same 10.
        text.setLeft(text.left() + memoryDotSide + 4);
        painter.setPen(Palette::accent());
    } else {
        painter.fillPath(shape, memory_type::backgroundColor(item.type).resolve(dark));
        painter.setPen(memory_type::tintColor(item.type).resolve(dark));
    }
    painter.setFont(rowBadgeFont());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, layout.badgeText);
    painter.restore();
}

} // namespace

// A type without a context pack is named and drawn as a text note, here and in symbolName.
QString MacMemoryRow::badgeText(MemoryType type)
{
    const ContextPackDefinition* pack = memory_type::contextPack(type);
    return pack ? pack->label : QStringLiteral("Text note");
}

QString MacMemoryRow::symbolName(MemoryType type)
{
    const ContextPackDefinition* pack = memory_type::contextPack(type);
    return pack ? pack->symbol : QStringLiteral("note.text");
}

QString MacMemoryRow::dateText(const Timestamp& updatedAt, const QTimeZone& zone, const QLocale& locale)
{
    return date_formatter::abbreviatedDateShortTime(updatedAt, zone, locale);
}

void MacMemoryRow::buildTitle(const MemoryItem& item, const MacMemoryRowState& state, bool dark, QTextDocument& document)
{
    const Color color = state.isSelected ? Palette::shared()[Palette::Entry::accentText]
                                         : Palette::shared()[Palette::Entry::primaryText];
    // The marks come last because their positions refer to the finished text, after the markup has
    // been turned into styling.
    InlineMarkdownText::build({item.title, 13, QFont::Medium, color, false, 1, 0}, dark, document);
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    // The title is a single line, so it must not wrap at the width that paint sets later.
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    rowMarkMatches(document, state.search, dark);
}

// Called for measuring as well as painting, so both lay out the same font and text.
void MacMemoryRow::buildSnippet(const MemoryItem& item, const MacMemoryRowState& state, bool dark,
                                QTextDocument& document)
{
    const Color color = state.isSelected ? Palette::shared()[Palette::Entry::accentText]
                                         : Palette::shared()[Palette::Entry::mutedInk];
    InlineMarkdownText::build({item.snippet, 12, QFont::Normal, color, false, memorySnippetLines, 0}, dark, document);
    document.setDocumentMargin(0);
    rowMarkMatches(document, state.search, dark);
}

// Works down from the top with y and, in the title line, inwards from the right edge. Only the
// rectangle's left, top and width count; the height is a result.
MacMemoryRow::Layout MacMemoryRow::layout(const QRectF& rect, const MemoryItem& item, const MacMemoryRowState& state)
{
    Layout layout;
    layout.icon = QRectF(rect.left(), rect.top(), memoryIconSide, memoryIconSide);
    const qreal left = rect.left() + memoryIconSide + memoryColumnGap;
    const qreal width = std::max<qreal>(0, rect.right() + 1 - left);
    const qreal titleHeight = rowTitleLineHeight();
    layout.star = QRectF(QPointF(left + width - rowStarBox().width(), rect.top() + (titleHeight - rowStarBox().height()) / 2),
                         rowStarBox());
    // The title gets what star and dot leave over. With the star at 200 the title may reach 192;
    // an unread dot then takes 186 to 192 and the title ends at 178.
    qreal titleRight = layout.star.left() - memoryColumnGap;
    if (!item.isRead) {
        layout.unreadDot = QRectF(titleRight - memoryDotSide, rect.top() + (titleHeight - memoryDotSide) / 2,
                                  memoryDotSide, memoryDotSide);
        titleRight = layout.unreadDot->left() - memoryColumnGap;
    }
    // In a very narrow row the space left could be negative, so the width stops at zero.
    layout.title = QRectF(left, rect.top(), std::max<qreal>(0, titleRight - left), titleHeight);
    qreal y = rect.top() + titleHeight + memoryLineGap;
    if (const qreal second = rowSnippetHeight(item, state, width); second > 0) {
        layout.secondLine = QRectF(left, y, width, second);
        // The gap is added only with a second line. From top 0 with a title line of 20, the badge
        // starts at 28 without a snippet and at 82 with one 48 high.
        y += second + memoryLineGap;
    }
    y += memoryMetaTop;
    layout.badgeText = state.isLiveRecording ? QStringLiteral("Recording") : badgeText(item.type);
    const qreal badgeTextWidth = QFontMetricsF(rowBadgeFont()).horizontalAdvance(layout.badgeText)
        + (state.isLiveRecording ? memoryDotSide + 4 : 0);
    layout.badge = QRectF(left, y, std::ceil(badgeTextWidth) + 12, rowBadgeHeight());
    layout.dateText = dateText(item.updatedAt);
    const qreal dateWidth = std::ceil(QFontMetricsF(rowDateFont()).horizontalAdvance(layout.dateText));
    layout.date = QRectF(left + width - dateWidth, y, dateWidth, rowBadgeHeight());
    // y includes the rectangle's top, which is taken off again to get a height; the row is never
    // lower than its icon.
    layout.height = std::max(memoryIconSide, y + rowBadgeHeight() - rect.top());
    return layout;
}

int MacMemoryRow::heightForWidth(const MemoryItem& item, const MacMemoryRowState& state, int width)
{
    // A rectangle of height 0 will do, since layout never reads the height. Rounding up keeps the
    // last line from being cut.
    return int(std::ceil(layout(QRectF(0, 0, width, 0), item, state).height));
}

// Must get the same item and state as heightForWidth, or the parts will not fit the height the row
// was given.
void MacMemoryRow::paint(QPainter& painter, const QRect& rect, const MemoryItem& item, const MacMemoryRowState& state)
{
    const Layout parts = layout(QRectF(rect), item, state);
    const bool dark = Appearance::shared().isDark();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintRowIcon(painter, parts.icon, item, state, dark);
    if (state.isLiveRecording) {
        painter.setFont(Fonts::system(13, QFont::DemiBold));
        painter.setPen(Palette::accent());
        painter.drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Recording\u2026"));
    } else {
        QTextDocument title;
        buildTitle(item, state, dark, title);
        title.setTextWidth(parts.title.width());
        InlineMarkdownText::fitToLines(title, 1);
        // Centres the title in its line: text 16 high in a line of 22 starts 3 below the top.
        const qreal height = title.size().height();
        const qreal top = parts.title.top() + (parts.title.height() - height) / 2;
        paintRowDocument(painter, title, QRectF(parts.title.left(), top, parts.title.width(), height));
    }
    if (parts.unreadDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state.isSelected ? Palette::accentText() : Palette::accent());
        painter.drawEllipse(*parts.unreadDot);
    }
    FavoriteStarButton::paintStar(painter, parts.star, item.isFavorite, StarPosition::titleRow);
    // layout gives a live recording a second line even when its snippet is empty, so the status
    // text always has its place.
    if (parts.secondLine && state.isLiveRecording) {
        painter.setFont(rowSecondLineFont());
        painter.setPen(Palette::mutedInk());
        painter.drawText(*parts.secondLine, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QStringLiteral("Transcribing audio in real-time\u2026"));
    } else if (parts.secondLine) {
        // Built again with the real appearance, because the copy used for measuring had light
        // colours and is gone.
        QTextDocument snippet;
        buildSnippet(item, state, dark, snippet);
        snippet.setTextWidth(parts.secondLine->width());
        InlineMarkdownText::fitToLines(snippet, memorySnippetLines);
        paintRowDocument(painter, snippet, *parts.secondLine);
    }
    paintRowBadge(painter, parts, item, state, dark);
    painter.setFont(rowDateFont());
    painter.setPen(rowMutedTextColor(state.isSelected));
    painter.drawText(parts.date, Qt::AlignRight | Qt::AlignVCenter, parts.dateText);
    painter.restore();
}

// Computes the layout anew, so the rectangle must be the one the row was painted in. The area
// grows by 6 on each side and is then rounded outwards to whole pixels.
QRect MacMemoryRow::starHitArea(const QRect& rect, const MemoryItem& item, const MacMemoryRowState& state)
{
    // A finger's room around the small star.
    return layout(QRectF(rect), item, state).star.adjusted(-6, -6, 6, 6).toAlignedRect();
}

QString MacMemoryRow::accessibleText(const MemoryItem& item, const MacMemoryRowState& state)
{
    // The fixed texts that paint shows replace title and snippet; type, date, favorite and unread
    // are not read out either.
    if (state.isLiveRecording)
        return QStringLiteral("Recording\u2026, Transcribing audio in real-time\u2026");
    QStringList parts{item.title, badgeText(item.type), dateText(item.updatedAt)};
    // Inserted after the title to follow the order on screen: title, snippet, type, date, then
    // "Favorite" and "Unread" where they apply.
    if (!item.snippet.isEmpty())
        parts.insert(1, item.snippet);
    if (item.isFavorite)
        parts << QStringLiteral("Favorite");
    if (!item.isRead)
        parts << QStringLiteral("Unread");
    return parts.join(QStringLiteral(", "));
}

} // namespace keldra
