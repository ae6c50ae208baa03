#include "auth/views/ActivityIndicator.h"

#include <QPainter>

namespace keldra {

ActivityIndicator::ActivityIndicator(int side, QColor color, QWidget* parent)
    : QWidget(parent)
    , color_(std::move(color))
{
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("In progress"));
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void ActivityIndicator::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.5, width() / 8.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = color_;
    track.setAlphaF(color_.alphaF() * 0.25f);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color_, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, -angle_ * 16, 100 * 16);
}

void ActivityIndicator::showEvent(QShowEvent*)
{
    timer_.start();
}

void ActivityIndicator::hideEvent(QHideEvent*)
{
    timer_.stop();
}

} // namespace keldra
