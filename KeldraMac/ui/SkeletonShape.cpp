/*
 * Paints a rounded placeholder and, on top, a band of light whose position comes from a looping
 * animation. Showing the widget starts the animation and hiding it stops it, so hidden shapes
 * cause no repaints. Each new value only requests a paint, and paintEvent() reads the offset
 * afresh.
 */
#include "ui/SkeletonShape.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace keldra {

namespace {

// The offset runs from minus to plus this distance whatever the shape's width.
constexpr qreal sweep = 200;
constexpr int sweepMilliseconds = 1500;

} // namespace

SkeletonShape::SkeletonShape(std::optional<qreal> width, qreal height, qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , width_(width)
    , height_(height)
    , cornerRadius_(cornerRadius)
    , shimmer_(new QVariantAnimation(this))
{
    setSizePolicy(width_ ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Loading"));
    shimmer_->setStartValue(-sweep);
    shimmer_->setEndValue(sweep);
    shimmer_->setDuration(sweepMilliseconds);
    shimmer_->setLoopCount(-1);
    connect(shimmer_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

bool SkeletonShape::isShimmering() const
{
    return shimmer_->state() == QAbstractAnimation::Running;
}

qreal SkeletonShape::highlightOffset() const
{
    // At rest the band is reported at its starting point, not where the animation happened to
    // stop.
    return isShimmering() ? shimmer_->currentValue().toReal() : -sweep;
}

QSize SkeletonShape::sizeHint() const
{
    return {int(std::ceil(width_.value_or(0))), int(std::ceil(height_))};
}

void SkeletonShape::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shimmer_->start();
}

void SkeletonShape::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    shimmer_->stop();
}

void SkeletonShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size(width_.value_or(width()), height_);
    // Centres the shape, so a widget given more room than the shape needs leaves equal margins.
    const QRectF shape(QRectF(rect()).center() - QPointF(size.width() / 2, size.height() / 2), size);
    QPainterPath outline;
    outline.addRoundedRect(shape, cornerRadius_, cornerRadius_);
    painter.fillPath(outline, Palette::faintFill());
    const QRectF highlight = shape.translated(highlightOffset(), 0);
    // The band is as wide as the shape. At 120 wide and offset -200 it ends 80 short of the shape
    // and nothing more is drawn; it shows between -120 and 120, about 900 of the 1500
    // milliseconds. A shape wider than 200 is never wholly clear of it.
    if (!highlight.intersects(shape))
        return;
    // The band fills the outline itself, transparent beyond its ends: cheaper than clipping to the
    // outline, which every shape of every skeleton paid on every frame.
    QLinearGradient gradient(highlight.topLeft(), highlight.topRight());
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.4f));
    gradient.setColorAt(1, Qt::transparent);
    painter.fillPath(outline, gradient);
}

} // namespace keldra
