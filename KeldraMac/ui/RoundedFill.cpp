#include "ui/RoundedFill.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

RoundedFill::RoundedFill(qreal radius, std::function<QColor()> fill, QWidget* parent)
    : QWidget(parent)
    , radius_(radius)
    , fill_(std::move(fill))
{
}

void RoundedFill::setOutline(std::function<QColor()> outline)
{
    outline_ = std::move(outline);
    update();
}

void RoundedFill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A stroke is centred on its path: inset by half its width, the whole line shows.
    const qreal inset = outline_ ? 0.5 : 0;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
    painter.fillPath(shape, fill_());
    if (outline_)
        painter.strokePath(shape, QPen(outline_(), 1));
}

} // namespace keldra
