/*
 * Draws a dot that swells and fades in a loop. The animation's ticks write swell_, from 0 at rest
 * to 1 at the peak, and paintEvent derives both radius and opacity from it. Starting and stopping
 * are left to follow, which runs at construction, when the running flag changes and when the
 * motion preference does.
 */
#include "recording/views/RecordingPulse.h"

#include "ui/Easing.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace keldra {

namespace {

// 0.9 s to swell and 0.9 s back, eased both ways.
constexpr int pulseHalfPeriodMs = 900;

} // namespace

RecordingPulse::RecordingPulse(bool isRunning, int diameter, QWidget* parent)
    : QWidget(parent)
    , diameter_(diameter)
    , isPulsing_(isRunning)
    , animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("recording-pulse"));
    // Room for the swollen dot, so that it is never clipped.
    const int side = int(std::ceil(diameter * 1.2)) + 2;
    setFixedSize(side, side);
    animation_->setStartValue(0.0);
    // The peak lies halfway and both ends are 0, so one loop runs into the next without a jump.
    animation_->setKeyValueAt(0.5, 1.0);
    animation_->setEndValue(0.0);
    animation_->setDuration(2 * pulseHalfPeriodMs);
    animation_->setLoopCount(-1);
    // The easing is applied in the handler below, to each half of the loop. A curve set here would
    // bend the loop as a whole.
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        swell_ = Easing::easeInOut().valueForProgress(value.toReal());
        update();
    });
    connect(&MotionPreference::shared(), &MotionPreference::changed, this, &RecordingPulse::follow);
    follow();
}

void RecordingPulse::setIsRunning(bool isRunning)
{
    if (isRunning == isPulsing_)
        return;
    isPulsing_ = isRunning;
    follow();
}

void RecordingPulse::follow()
{
    if (isPulsing_ && !MotionPreference::shared().reduceMotion()) {
        if (animation_->state() != QAbstractAnimation::Running)
            animation_->start();
        return;
    }
    animation_->stop();
    // Stopping leaves the last value in place, so without this the dot would freeze half swollen.
    swell_ = 0;
    update();
}

void RecordingPulse::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0 - 0.5 * swell_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::accent());
    // At full swell a diameter of 10 gives a radius of 6 at half opacity, inside a widget 14 wide.
    const qreal radius = diameter_ / 2.0 * (1.0 + 0.2 * swell_);
    painter.drawEllipse(QRectF(rect()).center(), radius, radius);
}

} // namespace keldra
