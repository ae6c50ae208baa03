/*
 * Measures and paints the pieces of a row with a QPainter instead of child widgets. A summary is
 * wrapped by summaryLines(), given room by summaryHeight() and drawn by paintSummary() from the
 * same lines. All three rely on summaryFont(), so what is measured matches what is drawn.
 */
#include "threads/views/ThreadRowParts.h"

#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace keldra::thread_row {

namespace {

constexpr int maxSummaryLines = 3;
constexpr int minSummaryLines = 2;
constexpr int discSymbolSize = 10;

} // namespace

QFont titleFont()
{
    return Fonts::system(13, QFont::Medium);
}

QFont summaryFont()
{
    return Fonts::system(12);
}

QRectF column(const QRectF& row)
{
    // Moves only the left edge, by 22 + 8 = 30: a row 300 wide starting at 0 gives a column from
    // 30 to 300.
    return row.adjusted(discSide + discSpacing, 0, 0, 0);
}

QStringList summaryLines(const QString& text, qreal width)
{
    QString flowing = text;
    // QTextLayout lays out a single paragraph and breaks at the line separator, not at a newline.
    // One character replaces one, so positions are unchanged.
    flowing.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flowing, summaryFont());
    // A word longer than the line breaks rather than running past the row.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Collects the start of every line, even past the third, because the total decides whether the
    // last one shown is elided.
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The floor of 1 keeps a zero or negative width from reaching the layout.
        line.setLineWidth(std::max<qreal>(width, 1));
        starts.append(line.textStart());
    }
    layout.endLayout();

    QStringList lines;
    for (int i = 0; i < starts.size() && i < maxSummaryLines; ++i) {
        const bool lastShown = i == maxSummaryLines - 1 && starts.size() > maxSummaryLines;
        // With starts 0, 20, 41 and 60, the third line takes everything from 41 to the end of the
        // text, so elidedText() has the overflow to cut and adds the ellipsis. With exactly three
        // lines the third is only trimmed.
        const int end = i + 1 < starts.size() && !lastShown ? starts[i + 1] : flowing.size();
        QString line = flowing.mid(starts[i], end - starts[i]);
        line.replace(QChar::LineSeparator, u' ');
        line = lastShown ? QFontMetricsF(summaryFont()).elidedText(line.simplified(), Qt::ElideRight, width)
                         : line.trimmed();
        lines.append(line);
    }
    return lines;
}

qreal summaryHeight(const QStringList& lines)
{
    // No line or one line counts as two, so a short summary leaves blank space below it and rows
    // keep an even height.
    const auto count = std::clamp<qsizetype>(lines.size(), minSummaryLines, maxSummaryLines);
    return count * QFontMetricsF(summaryFont()).lineSpacing();
}

void paintDisc(QPainter& painter, const QRectF& disc, const QColor& fill, const QString& symbol)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Centres the symbol: in a disc of 22 at the origin the middle is 11, less half of 10, so it
    // is drawn at 6.
    const QPointF corner = disc.center() - QPointF(discSymbolSize, discSymbolSize) / 2;
    painter.drawPixmap(corner, Symbols::pixmap(symbol, discSymbolSize, Qt::white, ratio));
    painter.restore();
}

void paintText(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color, const QString& text)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void paintSummary(QPainter& painter, const QRectF& rect, const QColor& color, const QStringList& lines)
{
    // The same step as in summaryHeight(): at a spacing of 15, three lines start at 0, 15 and 30
    // and fill the reserved 45.
    const qreal step = QFontMetricsF(summaryFont()).lineSpacing();
    for (int i = 0; i < lines.size(); ++i)
        paintText(painter, QRectF(rect.left(), rect.top() + i * step, rect.width(), step), summaryFont(), color,
                  lines[i]);
}

} // namespace keldra::thread_row
