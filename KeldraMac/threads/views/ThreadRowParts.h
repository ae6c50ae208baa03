#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace keldra::thread_row {

// The frame the Thread row and the archived row share: a 22-point disc, 8 points to the text
// column, whose lines are 6 points apart.
inline constexpr qreal discSide = 22;
inline constexpr qreal discSpacing = 8;
inline constexpr qreal lineSpacing = 6;

QFont titleFont();
QFont summaryFont();

// The column beside the disc.
QRectF column(const QRectF& row);
// The text wrapped to the width in at most three lines, the last elided when more would follow.
QStringList summaryLines(const QString& text, qreal width);
// A summary always takes the height of two lines and never more than three.
qreal summaryHeight(const QStringList& lines);

void paintDisc(QPainter& painter, const QRectF& disc, const QColor& fill, const QString& symbol);
void paintText(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color, const QString& text);
void paintSummary(QPainter& painter, const QRectF& rect, const QColor& color, const QStringList& lines);

} // namespace keldra::thread_row
