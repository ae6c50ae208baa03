/*
 * Runs a drawing callback on an off-screen image set up to match a widget.
 */
#include "ui/WidgetImage.h"

#include <QPainter>
#include <QWidget>

namespace keldra {

QImage widgetImage(const QWidget& widget, const std::function<void(QPainter&)>& draw)
{
    const qreal ratio = widget.devicePixelRatioF();
    // At ratio 2, a 100 by 40 widget gets 200 by 80 pixels.
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(widget.palette().brush(widget.foregroundRole()), 1));
    painter.setFont(widget.font());
    draw(painter);
    return image;
}

} // namespace keldra
