/*
 * Builds the launcher's timings and plays them as named animations on a QObject. A timing goes
 * through chosen, which swaps or drops it under reduced motion, and the pointer it returns goes to
 * run, where null means the change is made at once. fadeIn and resize are steps handed to run, and
 * a run in progress lives as a child of its owner, found again by name. JellyFrame::at stands
 * apart: it samples fixed keyframes for a given time and keeps no state.
 */
#include "launcher/views/LauncherMotion.h"

#include "ui/Easing.h"
#include "ui/MotionPreference.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace keldra {

namespace {

struct Spring {
    double response;
    double damping;
};

// These values index the springs table below, so both must keep the same order.
enum SpringIndex { appearIndex, switchIndex, selectionIndex, listIndex, chromeIndex };

constexpr std::array<Spring, 5> springs{{
    {LauncherMotion::appearResponse, LauncherMotion::appearDamping},
    {LauncherMotion::switchResponse, LauncherMotion::switchDamping},
    {LauncherMotion::selectionResponse, LauncherMotion::selectionDamping},
    {LauncherMotion::listResponse, LauncherMotion::listDamping},
    {LauncherMotion::chromeResponse, LauncherMotion::chromeDamping},
}};

// A custom curve takes a plain function, so each spring has its own.
template <int index>
qreal springCurve(qreal progress)
{
    // At the settle time the spring is still up to about a thousandth off its target, so the end
    // is set to exactly 1.
    if (progress >= 1)
        return 1;
    const Spring spring = springs[index];
    // Progress is turned back into real seconds with the same settle time that spring() uses as
    // duration. For the appear spring, 520 ms long, progress 0.5 is 0.26 s.
    const double seconds = progress * LauncherMotion::settleMilliseconds(spring.response, spring.damping) / 1000.0;
    return Easing::springProgress(seconds, spring.response, spring.damping);
}

template <int index>
LauncherAnimation spring(LauncherAnimation::Reduced reduced)
{
    QEasingCurve curve;
    curve.setCustomType(springCurve<index>);
    const Spring made = springs[index];
    return {curve, LauncherMotion::settleMilliseconds(made.response, made.damping), reduced};
}

// The value a track jumps to at its start, then its three keyframes, with their times in ms.
struct Track {
    std::array<double, 4> values;
    // Must rise strictly, since spans and slopes divide by their differences.
    std::array<double, 4> times;
};

// Cubic keyframes through every value, each inner one passed at the slope between its neighbours,
// at rest at both ends.
double cubicTrack(const Track& track, double t)
{
    const size_t last = track.values.size() - 1;
    // This return also bounds the search below: t is now before the last time, so segment + 1
    // stays a valid index.
    if (t >= track.times[last])
        return track.values[last];
    size_t segment = 0;
    while (t > track.times[segment + 1])
        ++segment;
    const auto slope = [&](size_t i) {
        if (i == 0 || i == last)
            return 0.0;
        // In value per ms. For the width track at index 1: (0.985 - 0.8) / (250 - 0) = 0.00074.
        return (track.values[i + 1] - track.values[i - 1]) / (track.times[i + 1] - track.times[i - 1]);
    };
    const double t0 = track.times[segment];
    const double span = track.times[segment + 1] - t0;
    const double s = (t - t0) / span;
    const double s2 = s * s;
    const double s3 = s2 * s;
    // Cubic Hermite blend; the slopes are per ms, so they are scaled by the span. Width at 65 ms:
    // s is 0.5, giving 0.5 * 0.8 + 0.5 * 1.04 - 0.125 * 130 * 0.00074, about 0.908.
    return (2 * s3 - 3 * s2 + 1) * track.values[segment] + (s3 - 2 * s2 + s) * span * slope(segment) +
           (-2 * s3 + 3 * s2) * track.values[segment + 1] + (s3 - s2) * span * slope(segment + 1);
}

} // namespace

const LauncherAnimation& LauncherMotion::appearSpring()
{
    static const LauncherAnimation animation = spring<appearIndex>(LauncherAnimation::Reduced::toReducedEase);
    return animation;
}

const LauncherAnimation& LauncherMotion::disappearEase()
{
    static const LauncherAnimation animation{QEasingCurve(QEasingCurve::InCubic), disappearMilliseconds,
                                             LauncherAnimation::Reduced::toReducedEase};
    return animation;
}

const LauncherAnimation& LauncherMotion::switchSpring()
{
    static const LauncherAnimation animation = spring<switchIndex>(LauncherAnimation::Reduced::toReducedEase);
    return animation;
}

const LauncherAnimation& LauncherMotion::reducedEase()
{
    // Marked itself, so passing it through chosen again keeps it.
    static const LauncherAnimation animation{Easing::easeInOut(), reducedMilliseconds, LauncherAnimation::Reduced::itself};
    return animation;
}

const LauncherAnimation& LauncherMotion::selectionSpring()
{
    static const LauncherAnimation animation = spring<selectionIndex>(LauncherAnimation::Reduced::none);
    return animation;
}

const LauncherAnimation& LauncherMotion::listSpring()
{
    static const LauncherAnimation animation = spring<listIndex>(LauncherAnimation::Reduced::none);
    return animation;
}

const LauncherAnimation& LauncherMotion::chromeSpring()
{
    static const LauncherAnimation animation = spring<chromeIndex>(LauncherAnimation::Reduced::none);
    return animation;
}

const LauncherAnimation* LauncherMotion::chosen(const LauncherAnimation& animation)
{
    return chosen(animation, MotionPreference::shared().reduceMotion());
}

// The result may point at the argument, so the argument must outlive its use; a temporary would
// dangle.
const LauncherAnimation* LauncherMotion::chosen(const LauncherAnimation& animation, bool reduceMotion)
{
    if (!reduceMotion)
        return &animation;
    switch (animation.reduced) {
    case LauncherAnimation::Reduced::toReducedEase:
        return &reducedEase();
    case LauncherAnimation::Reduced::itself:
        return &animation;
    case LauncherAnimation::Reduced::none:
        break;
    }
    return nullptr;
}

int LauncherMotion::settleMilliseconds(double response, double dampingFraction)
{
    // The swing shrinks as e^(-decay * t), which reaches 1/1000 at ln(1000) / decay. For response
    // 0.34 and damping 0.72, decay is about 13.31 per second, giving 519.2 ms, rounded up to 520.
    // Both arguments must be above zero.
    const double decay = dampingFraction * 2 * std::numbers::pi / response;
    return int(std::ceil(std::log(1000.0) / decay * 1000));
}

void LauncherMotion::run(QObject& owner, const char* name, const LauncherAnimation* animation,
                         const std::function<void(qreal)>& step)
{
    const QString objectName = QString::fromLatin1(name);
    // A newer change replaces one still running; it starts from wherever the older one left things.
    delete owner.findChild<QVariantAnimation*>(objectName, Qt::FindDirectChildrenOnly);
    if (!animation || animation->milliseconds <= 0) {
        // The older run is already deleted here, so a null animation also serves to cancel one and
        // land on the end state.
        step(1);
        return;
    }
    auto* running = new QVariantAnimation(&owner);
    running->setObjectName(objectName);
    running->setStartValue(0.0);
    running->setEndValue(1.0);
    running->setDuration(animation->milliseconds);
    running->setEasingCurve(animation->curve);
    // The end is stepped once, by finished.
    QObject::connect(running, &QVariantAnimation::valueChanged, &owner, [step, running](const QVariant& value) {
        // A spring's value can pass 1 well before the end, so the time, not the value, tells
        // whether this is the last step.
        if (running->currentTime() < running->duration())
            step(value.toReal());
    });
    // Deleting a run does not emit finished, so a replaced run never makes its final step over the
    // newer one.
    QObject::connect(running, &QVariantAnimation::finished, &owner, [step] { step(1); });
    running->start(QAbstractAnimation::DeleteWhenStopped);
}

void LauncherMotion::fadeIn(QWidget& widget, const LauncherAnimation* animation)
{
    if (!animation) {
        widget.setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(&widget);
    effect->setOpacity(0);
    widget.setGraphicsEffect(effect);
    run(widget, "launcher-fade", animation, [&widget, effect](qreal progress) {
        // A spring first reaches 1 before its run ends, and the effect is deleted then. Later
        // steps may dip below 1 again; the comparison below keeps them from touching the deleted
        // effect.
        if (progress >= 1)
            widget.setGraphicsEffect(nullptr);
        else if (widget.graphicsEffect() == effect)
            effect->setOpacity(std::clamp(progress, 0.0, 1.0));
    });
}

void LauncherMotion::resize(QWidget& widget, int height, const LauncherAnimation* animation,
                            const std::function<void()>& changed)
{
    const int from = widget.height();
    // Already fixed at this height: one immediate step, so changed still runs once.
    if (from == height && widget.minimumHeight() == height && widget.maximumHeight() == height)
        animation = nullptr;
    run(widget, "launcher-height", animation, [&widget, from, height, changed](qreal progress) {
        // Overshoot can carry a shrinking height below zero: from 300 to 0 at progress 1.01 gives
        // -3, held at 0.
        widget.setFixedHeight(std::max(0, int(std::lround(from + (height - from) * progress))));
        changed();
    });
}

JellyFrame JellyFrame::at(int milliseconds)
{
    static const Track width{{0.8, 1.04, 0.985, 1.0}, {0, 130, 250, 350}};
    static const Track height{{0.6, 0.95, 1.03, 1.0}, {0, 130, 250, 350}};
    const double t = std::max(0, milliseconds);
    // Opacity rises linearly, 0.5 at 40 ms. Negative times were raised to 0 above, as cubicTrack
    // would extrapolate before its first keyframe.
    return {cubicTrack(width, t), cubicTrack(height, t), std::min(1.0, t / 80.0)};
}

} // namespace keldra
