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

QString FavoriteStarButton::symbolName() const
{
    return isFavorite_ ? QStringLiteral("star.fill") : QStringLiteral("star");
}

QColor FavoriteStarButton::symbolColor() const
{
    if (isFavorite_)
        return Palette::amber();
    return SystemColors::secondaryLabel().withOpacity(0.5).current();
}

void FavoriteStarButton::tap()
{
    isPressed_ = true;
    bounce_->stop();
    bounce_->start();
    if (onToggle_)
        onToggle_();
    // Each tap schedules its own reset: the star snaps back 0.2 s after the first of quick taps.
    QTimer::singleShot(resetMilliseconds, this, [this] {
        isPressed_ = false;
        bounce_->stop();
        scale_ = 1;
        update();
    });
}

QSize FavoriteStarButton::sizeHint() const
{
    const int side = int(std::ceil(symbolSize() * pressedScale));
    return {side, side};
}

void FavoriteStarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal size = symbolSize();
    const QPixmap star = Symbols::pixmap(symbolName(), int(size), symbolColor(), devicePixelRatioF());
    painter.translate(QRectF(rect()).center());
    painter.scale(scale_, scale_);
    painter.drawPixmap(QRectF(-size / 2, -size / 2, size, size), star, star.rect());
}

} // namespace keldra
