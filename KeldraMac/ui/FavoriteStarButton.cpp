/*
 * Draws a star in one of two looks and bounces it when clicked. A click runs tap, which starts the
 * spring, calls the callback and schedules the return to rest; the spring writes scale_ and asks
 * for a paint that reads it. The button does not flip its own state: the star changes when the
 * owner calls setFavorite.
 */
#include "ui/FavoriteStarButton.h"

#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal pressedScale = 1.3;
constexpr qreal springResponse = 0.3;
constexpr qreal springDamping = 0.6;
constexpr int springMilliseconds = 500;
constexpr int resetMilliseconds = 200;

} // namespace

FavoriteStarButton::FavoriteStarButton(bool isFavorite, StarPosition position, std::function<void()> onToggle,
                                       QWidget* parent)
    : QAbstractButton(parent)
    , isFavorite_(isFavorite)
    , position_(position)
    , onToggle_(std::move(onToggle))
    , bounce_(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Favorite"));
    // The animated value is the time elapsed in seconds, 0 to 0.5, from which the handler works
    // out the spring: progress 0.5 gives a scale of 1.15, progress 1 gives 1.3.
    bounce_->setStartValue(0.0);
    bounce_->setEndValue(springMilliseconds / 1000.0);
    bounce_->setDuration(springMilliseconds);
    connect(bounce_, &QVariantAnimation::valueChanged, this, [this](const QVariant& seconds) {
        scale_ = 1 + (pressedScale - 1) * Easing::springProgress(seconds.toReal(), springResponse, springDamping);
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &FavoriteStarButton::tap);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void FavoriteStarButton::setFavorite(bool isFavorite)
{
    isFavorite_ = isFavorite;
    update();
}

QString FavoriteStarButton::symbolName(bool isFavorite)
{
    return isFavorite ? QStringLiteral("star.fill") : QStringLiteral("star");
}

QColor FavoriteStarButton::symbolColor(bool isFavorite)
{
    if (isFavorite)
        return Palette::amber();
    return SystemColors::secondaryLabel().withOpacity(0.5).current();
}

void FavoriteStarButton::tap()
{
    isPressed_ = true;
    // start() does nothing on a running animation, so it is stopped first to let a second tap
    // bounce from the beginning.
    bounce_->stop();
    bounce_->start();
    if (onToggle_)
        onToggle_();
    // Each tap schedules its own reset: the star snaps back 0.2 s after the first of quick taps.
    QTimer::singleShot(resetMilliseconds, this, [this] {
        isPressed_ = false;
        // The reset comes 0.2 s into a 0.5 s run; without the stop, the next tick would overwrite
        // the scale of 1.
        bounce_->stop();
        scale_ = 1;
        update();
    });
}

QSize FavoriteStarButton::sizeHint() const
{
    return boxSize(position_);
}

QSize FavoriteStarButton::boxSize(StarPosition position)
{
    // Rounded up to whole pixels: 10 in a title row gives 13, 12 elsewhere gives 15.6 and so 16.
    const int side = int(std::ceil(symbolSize(position) * pressedScale));
    return {side, side};
}

void FavoriteStarButton::paintStar(QPainter& painter, const QRectF& box, bool isFavorite, StarPosition position,
                                   qreal scale)
{
    const qreal size = symbolSize(position);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap star = Symbols::pixmap(symbolName(isFavorite), int(size), symbolColor(isFavorite), ratio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin at the box's centre, the scale grows the star evenly on all sides.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.drawPixmap(QRectF(-size / 2, -size / 2, size, size), star, star.rect());
    painter.restore();
}

void FavoriteStarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStar(painter, QRectF(rect()), isFavorite_, position_, scale_);
}

} // namespace keldra
