/*
 * Paints a rounded card with the look that setLook stores: shadow first, then fill, then outline.
 * cardRect takes its room from outlineInset, so the painted card and the margins reported to
 * callers agree.
 */
#include "home/views/DigestCardSurface.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

DigestCardSurface::DigestCardSurface(QWidget* parent)
    : QWidget(parent)
{
}

void DigestCardSurface::setLook(QColor fill, QColor stroke, qreal radius, bool shadow)
{
    fill_ = fill;
    stroke_ = stroke;
    radius_ = radius;
    shadow_ = shadow;
    update();
}

QMargins DigestCardSurface::outlineInset() const
{
    // The shadow is the card moved 2 down, so the bottom needs 1 + 2 = 3. At a height of 100 the
    // card ends at 97 and its shadow at 99.
    return {1, 1, 1, shadow_ ? 3 : 1};
}

QRectF DigestCardSurface::cardRect() const
{
    return QRectF(rect()).marginsRemoved(outlineInset());
}

void DigestCardSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    if (shadow_) {
        QPainterPath shade;
        shade.addRoundedRect(card.translated(0, 2), radius_, radius_);
        painter.fillPath(shade, QColor(20, 10, 0, 10));
    }
    QPainterPath path;
    path.addRoundedRect(card, radius_, radius_);
    painter.fillPath(path, fill_);
    painter.setPen(QPen(stroke_, 1));
    painter.drawPath(path);
}

} // namespace keldra
