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
QIcon icon(const QString& name, int pointSize, const QColor& color);
// The symbol turned clockwise by an angle in degrees about its centre, on a canvas of its own size,
// so that a chevron turns in place.
QPixmap turnedPixmap(const QString& name, int pointSize, const QColor& color, qreal degrees,
                     qreal devicePixelRatio = 1.0);

} // namespace keldra::Symbols
