#include "ui/SkeletonBar.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace keldra {

SkeletonBar::SkeletonBar(std::optional<qreal> width, qreal height, qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , width_(width)
    , height_(height)
    , cornerRadius_(cornerRadius)
{
    setSizePolicy(width_ ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SkeletonBar::sizeHint() const
{
    return {int(std::ceil(width_.value_or(0))), int(std::ceil(height_))};
}

QSize SkeletonBar::minimumSizeHint() const
{
    return sizeHint();
}

void SkeletonBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width_.value_or(width()), height_), cornerRadius_, cornerRadius_);
    painter.fillPath(shape, Palette::border());
}

} // namespace keldra
