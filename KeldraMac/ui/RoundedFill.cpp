/*
 * Paints a rounded rectangle with an optional outline, asking the colour functions again at each
 * paint.
 */
#include "ui/RoundedFill.h"

#include "ui/Appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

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

void RoundedFill::setDash(qreal length)
{
    dash_ = length;
    update();
}

void RoundedFill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Capped at half the shorter side: a radius of 999 on 100 by 24 becomes 12, a capsule.
    const qreal radius = std::min({radius_, width() / 2.0, height() / 2.0});
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // The fill function must be set, as it is called untested; an empty stroke function means no
    // outline.
    painter.fillPath(shape, fill_());
    if (!stroke_)
        return;
    const qreal inset = strokeWidth_ / 2;
    QPen pen(stroke_(), strokeWidth_);
    // Dash patterns count in pen widths, so a length of 6 with a width of 2 is passed as 3.
    if (dash_ > 0)
        pen.setDashPattern({dash_ / strokeWidth_, dash_ / strokeWidth_});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}

} // namespace keldra
