/*
 * Gives transcript lines their look: match marks for a search, row and text colours from a line's
 * shape, and the outline of its block. The functions work from their arguments and the Palette
 * alone and keep no state.
 */
#include "recording/TranscriptLineStyle.h"

#include "core/TextSearch.h"
#include "ui/Palette.h"

namespace keldra {

TranscriptHighlightedText transcriptHighlightedText(const QString& text, const TextSearch& search)
{
    TranscriptHighlightedText highlighted{text, {}};
    for (const TextRange& range : search.ranges(text)) {
        // Drops empty ranges and ones reaching outside the text: in a text of 5 characters, start
        // 3 with length 3 would end at 6.
        if (range.start < 0 || range.length <= 0 || range.start + range.length > text.size())
            continue;
        QTextLayout::FormatRange mark;
        mark.start = int(range.start);
        mark.length = int(range.length);
        mark.format.setForeground(Palette::accent());
        mark.format.setBackground(Palette::highlightFill());
        highlighted.formats.append(mark);
    }
    return highlighted;
}

QColor transcriptRowBackground(const TranscriptLineShape& shape, bool isActive)
{
    // An active line's colour overrides its group's. transcriptLineTextColor tests in the same
    // order, so that fill and text stay paired.
    if (isActive)
        return Palette::selectedSurface();
    if (!shape.groupKind)
        return Qt::transparent;
    return *shape.groupKind == TranscriptSpeaker::others ? Palette::paleFill() : Palette::quietFill();
}

QColor transcriptLineTextColor(const TranscriptLineShape& shape, bool isActive)
{
    if (isActive)
        return Palette::accentText();
    if (!shape.groupKind)
        return Palette::mutedInk();
    // The others' speech is the prominent text; the user's own the lighter one.
    return *shape.groupKind == TranscriptSpeaker::others ? Palette::strongText() : Palette::faintInk();
}

// Runs clockwise from the top left, with each corner of the block as the control point of a curve.
// A radius of 0 makes its two corners square, so that neighbouring lines of a group can join
// flush.
QPainterPath transcriptBlockPath(const QRectF& block, qreal top, qreal bottom)
{
    QPainterPath path;
    path.moveTo(block.left() + top, block.top());
    path.lineTo(block.right() - top, block.top());
    path.quadTo(block.topRight(), QPointF(block.right(), block.top() + top));
    path.lineTo(block.right(), block.bottom() - bottom);
    path.quadTo(block.bottomRight(), QPointF(block.right() - bottom, block.bottom()));
    path.lineTo(block.left() + bottom, block.bottom());
    path.quadTo(block.bottomLeft(), QPointF(block.left(), block.bottom() - bottom));
    path.lineTo(block.left(), block.top() + top);
    path.quadTo(block.topLeft(), QPointF(block.left() + top, block.top()));
    return path;
}

} // namespace keldra
