/*
 * Paints a picture once into a pixmap, shares it through QPixmapCache, and copies such pictures
 * out without smoothing where that changes nothing. A painter that is scaled, rotated or shifted
 * by part of a pixel keeps its smoothing.
 */
#include "ui/KeptPixmap.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>
#include <type_traits>

namespace keldra {

namespace {

// Whether the painter puts the point on a whole pixel, unscaled.
bool placesOnWholePixels(const QPainter& painter)
{
    const QTransform& transform = painter.transform();
    // Identity and pure shifts pass: a shift of 3.0 is whole, 3.5 is not.
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::round(transform.dx()) &&
           transform.dy() == std::round(transform.dy());
}

template <class Picture>
void drawUnsmoothed(QPainter& painter, QPoint at, const Picture& picture)
{
    const bool unsmoothed = painter.testRenderHint(QPainter::SmoothPixmapTransform) && placesOnWholePixels(painter);
    if (unsmoothed)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if constexpr (std::is_same_v<Picture, QImage>)
        painter.drawImage(at, picture);
    else
        painter.drawPixmap(at, picture);
    if (unsmoothed)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

} // namespace

QPixmap keptPixmap(const QString& key, QSize size, qreal ratio, const std::function<void(QPainter&)>& paint)
{
    // Key "card" for 120 by 40 at ratio 2 becomes "card:120x40@2", with a pixmap of 240 by 80
    // pixels. Whatever else changes the painting must be in the caller's key.
    const QString fullKey = key + u':' + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'@'
        + QString::number(ratio);
    QPixmap kept;
    if (QPixmapCache::find(fullKey, &kept))
        return kept;
    kept = QPixmap(size * ratio);
    kept.setDevicePixelRatio(ratio);
    kept.fill(Qt::transparent);
    QPainter painter(&kept);
    paint(painter);
    // The painter has to let go of the pixmap before the cache shares it.
    painter.end();
    QPixmapCache::insert(fullKey, kept);
    return kept;
}

void drawKept(QPainter& painter, QPoint at, const QPixmap& picture)
{
    drawUnsmoothed(painter, at, picture);
}

void drawKept(QPainter& painter, QPoint at, const QImage& picture)
{
    drawUnsmoothed(painter, at, picture);
}

} // namespace keldra
