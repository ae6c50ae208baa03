/*
 * Turns one looping animation into a scale and an opacity, and emits changed() whenever either may
 * have moved.
 */
#include "memories/views/RecordingPulseModifier.h"

#include "ui/Easing.h"

#include <algorithm>

namespace keldra {

namespace {

constexpr int pulseHalfPeriodMs = 900;

} // namespace

RecordingPulseModifier::RecordingPulseModifier(QObject* parent)
    : QObject(parent)
{
    // One value runs 0 → 2 over a grow and a shrink; extent() folds it back and eases each half.
    animation_.setStartValue(0.0);
    animation_.setEndValue(2.0);
    animation_.setDuration(2 * pulseHalfPeriodMs);
    animation_.setLoopCount(-1);
    connect(&animation_, &QVariantAnimation::valueChanged, this, &RecordingPulseModifier::changed);
}

void RecordingPulseModifier::start()
{
    if (isPulsing_)
        return;
    // Set before the animation starts, because a value it emits at once makes listeners read
    // extent(), which gives 0 while this is false.
    isPulsing_ = true;
    animation_.start();
    emit changed();
}

void RecordingPulseModifier::stop()
{
    if (!isPulsing_)
        return;
    isPulsing_ = false;
    animation_.stop();
    emit changed();
}

qreal RecordingPulseModifier::extent() const
{
    if (!isPulsing_)
        return 0;
    const qreal phase = animation_.currentValue().toReal();
    // Phases 0.5 and 1.5 both fold to 0.5; phase 1 gives 1, hence scale 1.3 and opacity 0.5.
    const qreal half = phase <= 1 ? phase : 2 - phase;
    return Easing::easeInOut().valueForProgress(std::clamp(half, 0.0, 1.0));
}

qreal RecordingPulseModifier::scale() const
{
    return 1 + 0.3 * extent();
}

qreal RecordingPulseModifier::opacity() const
{
    return 1 - 0.5 * extent();
}

} // namespace keldra
