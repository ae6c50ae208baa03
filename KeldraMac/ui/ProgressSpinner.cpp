#include "ui/ProgressSpinner.h"

#include <QPainter>

namespace keldra {

namespace {

constexpr int spokes = 8;
constexpr int stepMilliseconds = 90;

} // namespace

ProgressSpinner::ProgressSpinner(QColor tint, QWidget* parent, int side)
    : QWidget(parent)
    , tint_(tint)
    , side_(side)
{
    setAccessibleName(QStringLiteral("In progress"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_.setInterval(stepMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

void ProgressSpinner::setTint(QColor tint)
{
    tint_ = tint;
    update();
}

QSize ProgressSpinner::sizeHint() const
{
    return {side_, side_};
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = qMin(width(), height()) / 2.0;
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(tint_, radius * 0.22, Qt::SolidLine, Qt::RoundCap);
    // The leading spoke is opaque; the ones behind it fade out.
    for (int spoke = 0; spoke < spokes; ++spoke) {
        const int age = (step_ - spoke + spokes) % spokes;
        QColor color = tint_;
        color.setAlphaF(tint_.alphaF() * float(1.0 - age * 0.8 / spokes));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(spoke * 360.0 / spokes);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.restore();
    }
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    timer_.start();
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

} // namespace keldra
