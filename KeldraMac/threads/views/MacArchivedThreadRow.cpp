/*
 * Measures and paints an archived row from a single layout function, so the height the list
 * reserves and the places where text is drawn agree. The layout stacks subject, summary and date
 * downwards beside the disc, leaving out the parts that have no content. It also prepares the
 * shortened texts, which paint draws as they are.
 */
#include "threads/views/MacArchivedThreadRow.h"

#include "core/PlainTextFromMarkdown.h"
#include "platform/DateFormatter.h"
#include "threads/views/ThreadRowParts.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace keldra {

namespace {

// Used for both measuring and painting the date line; two different fonts would make the elision
// wrong.
QFont archivedFont()
{
    return Fonts::system(11);
}

} // namespace

MacArchivedThreadRow::Layout MacArchivedThreadRow::layout(const QRectF& rect, const ArchivedThreadItem& item,
                                                          const MacArchivedThreadRowState& state)
{
    Layout result;
    result.disc = QRectF(rect.topLeft(), QSizeF(thread_row::discSide, thread_row::discSide));
    const QRectF column = thread_row::column(rect);
    const QFontMetricsF title(thread_row::titleFont());
    result.subject = QRectF(column.left(), column.top(), column.width(), title.height());
    // Markdown is stripped before eliding, so marks that are never drawn take up none of the
    // width.
    result.subjectText = title.elidedText(plainTextFromMarkdown(subjectText(item)), Qt::ElideRight, column.width());
    // The lower edge of the last part placed so far. A part that is left out doesn't move it, so
    // the next one closes up without a gap.
    qreal bottom = result.subject.bottom();
    // Tested before the marks are stripped: a summary that strips to nothing keeps a blank line.
    if (!item.summary.isEmpty()) {
        result.summaryLines = thread_row::summaryLines(plainTextFromMarkdown(item.summary), column.width());
        result.summary = QRectF(column.left(), bottom + thread_row::lineSpacing, column.width(),
                                thread_row::summaryHeight(result.summaryLines));
        bottom = result.summary->bottom();
    }
    result.archivedText = archivedText(item, state);
    if (!result.archivedText.isEmpty()) {
        const QFontMetricsF metrics(archivedFont());
        result.archived = QRectF(column.left(), bottom + thread_row::lineSpacing, column.width(), metrics.height());
        result.archivedText = metrics.elidedText(result.archivedText, Qt::ElideRight, column.width());
        bottom = result.archived->bottom();
    }
    // A row with little text is still as tall as its disc. The top is subtracted because paint
    // passes a rectangle that may start far down the list, while the height is relative to the
    // row.
    result.height = std::max(bottom, result.disc.bottom()) - rect.top();
    return result;
}

QSize MacArchivedThreadRow::sizeHint(const ArchivedThreadItem& item, const MacArchivedThreadRowState& state,
                                     int width)
{
    // Height 0 will do, since the parts are placed from the top edge down. Rounding up keeps the
    // last line from being cut: 47.2 becomes 48.
    return {width, int(std::ceil(layout(QRectF(0, 0, width, 0), item, state).height))};
}

void MacArchivedThreadRow::paint(QPainter& painter, const QRect& rect, const ArchivedThreadItem& item,
                                 const MacArchivedThreadRowState& state)
{
    const Layout parts = layout(QRectF(rect), item, state);
    thread_row::paintDisc(painter, parts.disc, Palette::faintInk(), QStringLiteral("archivebox"));
    thread_row::paintText(painter, parts.subject, thread_row::titleFont(),
                          state.isSelected ? Palette::accentText() : Palette::primaryText(), parts.subjectText);
    if (parts.summary) {
        thread_row::paintSummary(painter, *parts.summary,
                                 state.isSelected ? Palette::accentSecondaryText() : Palette::strongSecondaryText(),
                                 parts.summaryLines);
    }
    if (parts.archived)
        thread_row::paintText(painter, *parts.archived, archivedFont(), Palette::secondaryText(), parts.archivedText);
}

QString MacArchivedThreadRow::subjectText(const ArchivedThreadItem& item)
{
    return item.subject.isEmpty() ? QStringLiteral("Untitled Thread") : item.subject;
}

QString MacArchivedThreadRow::archivedText(const ArchivedThreadItem& item, const MacArchivedThreadRowState& state)
{
    // The empty text makes layout leave out the whole line, spacing included.
    if (!item.deletedAt)
        return {};
    return QStringLiteral("Archived %1").arg(date_formatter::abbreviatedDate(*item.deletedAt, state.zone, state.locale));
}

} // namespace keldra
