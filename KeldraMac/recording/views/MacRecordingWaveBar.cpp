/*
 * Draws one rounded bar and moves its height towards a target taken from the level. A new bar
 * starts at its target with no motion. After that, setValues restarts a chain of a pause and a 120
 * ms animation, whose ticks store shownHeight_ and ask for a repaint; paintEvent reads only that
 * height. With reduced motion the target is stored at once.
 */
#include "recording/views/MacRecordingWaveBar.h"

#include "ui/Easing.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>

namespace keldra {

namespace {

constexpr std::array<qreal, MacRecordingWaveBar::barCount> waveBarShape{0.45, 0.7, 0.9, 1.0, 0.85, 1.0, 0.9, 0.7, 0.45};

} // namespace

MacRecordingWaveBar::MacRecordingWaveBar(int index, float audioLevel, bool isActive, QWidget* parent)
    : QWidget(parent)
    , index_(index)
    , audioLevel_(audioLevel)
    , isActive_(isActive)
    , shownHeight_(targetHeight(index, audioLevel, isActive))
    , motion_(new QSequentialAnimationGroup(this))
    , grow_(new QVariantAnimation(motion_))
{
    setFixedSize(int(width), int(maxHeight));
    // A change runs across the bars from left to right.
    motion_->addPause(index * 8);
    // Added after the pause, so bar 4 starts to grow 32 ms after bar 0.
    motion_->addAnimation(grow_);
    grow_->setDuration(120);
    grow_->setEasingCurve(Easing::easeInOut());
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shownHeight_ = value.toReal();
        update();
    });
}

qreal MacRecordingWaveBar::targetHeight(int index, float audioLevel, bool isActive)
{
    if (!isActive)
        return restHeight;
    const qreal level = std::isfinite(audioLevel) && audioLevel > 0 ? qreal(audioLevel) : 0.0;
    const qreal shape = waveBarShape[std::size_t(std::abs(index) % barCount)];
    // The rise is full from a level of one third: bar 3 then reaches 4 + 1.0 * 20 = 24 and bar 0
    // reaches 13. The exponent lifts quiet levels: 0.1 gives bar 3 about 14.3, where a straight
    // line would give 10.
    return restHeight + shape * 20 * std::pow(std::min(3 * level, 1.0), 0.55);
}

void MacRecordingWaveBar::setValues(float audioLevel, bool isActive)
{
    audioLevel_ = audioLevel;
    isActive_ = isActive;
    const qreal target = targetHeight();
    // Starting a group that is already running does nothing, so it must stop first.
    motion_->stop();
    if (MotionPreference::shared().reduceMotion()) {
        shownHeight_ = target;
        update();
        return;
    }
    grow_->setStartValue(shownHeight_);
    grow_->setEndValue(target);
    motion_->start();
}

void MacRecordingWaveBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, (height() - shownHeight_) / 2, width, shownHeight_);
    QPainterPath path;
    path.addRoundedRect(bar, 1.5, 1.5);
    painter.fillPath(path, Palette::lightOrange());
}

} // namespace keldra
