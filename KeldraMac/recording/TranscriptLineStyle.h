#pragma once

#include "recording/TranscriptLines.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QTextLayout>

namespace keldra {

class TextSearch;

// How a transcript line looks, shared by the recording screen's line rows and a memory's painted
// segment rows.

// A line's text with the query's matches marked, ready for a QTextLayout.
struct TranscriptHighlightedText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// Every non-overlapping match of the search, ignoring case and accents, in the accent colour on the
// highlight fill; a blank search marks nothing.
TranscriptHighlightedText transcriptHighlightedText(const QString& text, const TextSearch& search);
QColor transcriptRowBackground(const TranscriptLineShape& shape, bool isActive);
QColor transcriptLineTextColor(const TranscriptLineShape& shape, bool isActive);
// The line's block, rounded at the top and bottom by those radii, so that a group reads as one.
QPainterPath transcriptBlockPath(const QRectF& block, qreal top, qreal bottom);

} // namespace keldra
