#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;

namespace keldra {

// What the painting draws over a transparent area of the size, kept in the program's pixmap cache
// under the key, to which the size and pixel ratio are added. A face that paints the same at every
// paint (a shadow, a card of fixed text) then costs one copy instead of rasterising it again.
QPixmap keptPixmap(const QString& key, QSize size, qreal ratio, const std::function<void(QPainter&)>& paint);

} // namespace keldra
