/*
 * Turns a ring of spokes by counting steps on a timer and repainting at each one. The timer is
 * tied to the show and hide events, so a hidden spinner costs no wakeups. The drawing is in a
 * static function that takes the step as an argument, so it needs no widget.
 */
#include "ui/ProgressSpinner.h"

#include <QPainter>

namespace keldra {

ProgressSpinner::ProgressSpinner(QColor tint, QWidget* parent, int side)
    : QWidget(parent)
    , tint_(tint)
    , side_(side)
{
    setAccessibleName(QStringLiteral("In progress"));
    // Presses fall through to the widget underneath, such as a button that holds the spinner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_.setInterval(stepMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Wraps from 7 back to 0; a full turn takes 8 × 90 = 720 ms.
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
    paintFrame(painter, rect(), tint_, step_);
}

void ProgressSpinner::paintFrame(QPainter& painter, const QRectF& area, const QColor& tint, int step)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = qMin(area.width(), area.height()) / 2.0;
    painter.translate(area.center());
    QPen pen(tint, radius * 0.22, Qt::SolidLine, Qt::RoundCap);
    // The leading spoke is opaque; the ones behind it fade out.
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // Adding the spoke count keeps the remainder from going negative: step 1 and spoke 3 give
        // (1 - 3 + 8) % 8 = 6.
        const int age = (step - spoke + spokes) % spokes;
        QColor color = tint;
        // Age 0 keeps the tint's own alpha and age 7 gets 1 - 7 × 0.8 / 8 = 0.3 of it.
        color.setAlphaF(tint.alphaF() * float(1.0 - age * 0.8 / spokes));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(spoke * 360.0 / spokes);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.restore();
    }
    painter.restore();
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
