#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

class QImage;
class QPainter;
class QPoint;

namespace keldra {

// What the painting draws over a transparent area of the size, kept in the program's pixmap cache
// under the key, to which the size and pixel ratio are added. A face that paints the same at every
// paint (a shadow, a card of fixed text) then costs one copy instead of rasterising it again.
QPixmap keptPixmap(const QString& key, QSize size, qreal ratio, const std::function<void(QPainter&)>& paint);

// Copies a kept picture to a whole-pixel place. There smoothing changes no pixel, but with it on
// (as a painter starts) the raster engine blends the picture row by row and hands a picture taller
// than 95 rows to its paint threads, and waits for them; without it, the copy is one blend here.
void drawKept(QPainter& painter, QPoint at, const QPixmap& picture);
void drawKept(QPainter& painter, QPoint at, const QImage& picture);

} // namespace keldra
