#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace keldra::Symbols {

// Symbols by the names the views use ("chevron.down", "checkmark.circle.fill"), drawn from the
// bundled icon set in one colour at a point size.
bool exists(const QString& name);
QPixmap pixmap(const QString& name, int pointSize, const QColor& color, qreal devicePixelRatio = 1.0);

// The stroke weights a symbol is drawn in; regular is the icon set's own.
enum class Weight { regular, semibold };
// Drawn in the area, which need not fall on whole pixels, in a weight, on a canvas from the origin
// to the area's far corner rounded up to whole pixels: a caller that draws the canvas at a whole
// pixel puts the glyph exactly where the area says.
QPixmap pixmap(const QString& name, const QRectF& area, Weight weight, const QColor& color, qreal devicePixelRatio);
QIcon icon(const QString& name, int pointSize, const QColor& color);
// The symbol turned clockwise by an angle in degrees about its centre, on a canvas of its own size,
// so that a chevron turns in place.
QPixmap turnedPixmap(const QString& name, int pointSize, const QColor& color, qreal degrees,
                     qreal devicePixelRatio = 1.0);

} // namespace keldra::Symbols
