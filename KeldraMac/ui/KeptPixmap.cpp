#include "ui/KeptPixmap.h"

#include <QPainter>
#include <QPixmapCache>

namespace keldra {

QPixmap keptPixmap(const QString& key, QSize size, qreal ratio, const std::function<void(QPainter&)>& paint)
{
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
    painter.end();
    QPixmapCache::insert(fullKey, kept);
    return kept;
}

} // namespace keldra
