#include "ui/RoundedFill.h"

#include "ui/Appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace keldra {

RoundedFill::RoundedFill(qreal radius, std::function<QColor()> fill, QWidget* parent)
    : QWidget(parent)
    , radius_(radius)
    , fill_(std::move(fill))
{
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void RoundedFill::setStroke(std::function<QColor()> colour, qreal width)
{
    stroke_ = std::move(colour);
    strokeWidth_ = width;
    update();
}

void RoundedFill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(shape, fill_());
    if (!stroke_)
        return;
    const qreal inset = strokeWidth_ / 2;
    painter.setPen(QPen(stroke_(), strokeWidth_));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_ - inset, radius_ - inset);
}

} // namespace keldra
