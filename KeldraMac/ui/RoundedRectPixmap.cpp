/*
 * Draws a rounded rectangle through Qt's global pixmap cache: the key is built from the shape and
 * the pixel ratio, and a miss renders the pixmap and stores it.
 */
#include "ui/RoundedRectPixmap.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace keldra {

namespace {

// Whatever changes the pixels has to be part of the key, or one shape would be drawn with
// another's picture. An invalid outline adds no digits, which tells it from a black one.
QString pixmapKey(const RoundedRectPixmap& shape, qreal ratio)
{
    return QStringLiteral("rounded-rect:") + QString::number(shape.size.width()) + u'x' +
           QString::number(shape.size.height()) + u':' + QString::number(shape.radius) + u':' +
           QString::number(shape.fill.rgba(), 16) + u':' +
           (shape.outline.isValid() ? QString::number(shape.outline.rgba(), 16) : QString()) +
           (shape.fillsToEdge ? u'@' : u'~') +
           QString::number(ratio);
}

void paintShape(QPainter& painter, const RoundedRectPixmap& shape)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), shape.size);
    QPainterPath outline;
    // Half a unit in, so the 1-unit line stays within the bounds.
    outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), shape.radius, shape.radius);
    if (shape.fillsToEdge) {
        QPainterPath area;
        area.addRoundedRect(bounds, shape.radius, shape.radius);
        painter.fillPath(area, shape.fill);
    } else {
        painter.fillPath(outline, shape.fill);
    }
    if (shape.outline.isValid())
        painter.strokePath(outline, QPen(shape.outline, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

} // namespace

void RoundedRectPixmap::draw(QPainter& painter) const
{
    if (size.isEmpty())
        return;
    const qreal ratio = painter.device()->devicePixelRatio();
    const QString key = pixmapKey(*this, ratio);
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        // Rounded up to whole pixels: a width of 10.5 at a ratio of 1.5 is 15.75 and takes 16.
        kept = QPixmap(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
        kept.setDevicePixelRatio(ratio);
        kept.fill(Qt::transparent);
        QPainter onto(&kept);
        paintShape(onto, *this);
        // Painting must end before the pixmap is shared with the cache.
        onto.end();
        QPixmapCache::insert(key, kept);
    }
    painter.drawPixmap(QPointF(0, 0), kept);
}

} // namespace keldra
