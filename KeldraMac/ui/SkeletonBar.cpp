/*
 * Paints a still, rounded bar whose height is fixed and whose width is either fixed or taken from
 * the layout.
 */
#include "ui/SkeletonBar.h"

#include "ui/Palette.h"
#include "ui/RoundedRectPixmap.h"

#include <QPainter>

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
    // Rounds up so that a fractional bar is not cut off; 12.5 by 7.2 asks for 13 by 8. Without a
    // width it asks for 0 and relies on the expanding policy.
    return {int(std::ceil(width_.value_or(0))), int(std::ceil(height_))};
}

QSize SkeletonBar::minimumSizeHint() const
{
    return sizeHint();
}

void SkeletonBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    RoundedRectPixmap{.size = QSizeF(width_.value_or(width()), height_), .radius = cornerRadius_,
                      .fill = Palette::border()}
        .draw(painter);
}

} // namespace keldra
