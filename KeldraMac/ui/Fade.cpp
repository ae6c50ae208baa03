#include "ui/Fade.h"

#include "ui/AccessibilityHiding.h"
#include "ui/Easing.h"
#include "ui/MotionPreference.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace keldra::fade {

namespace {

QGraphicsOpacityEffect* effectOf(QWidget* widget)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        return effect;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1);
    widget->setGraphicsEffect(effect);
    return effect;
}

// Marks the widgets this fade hid, so that fading in again shows only what it hid itself.
constexpr char fadedOutProperty[] = "keldra.fadedOut";

// What fades out, or stands faded out, cannot be seen: assistive technology is told it is not there,
// as it is told of a hidden widget, until it fades in again.
void followForAssistiveTechnology(QWidget* widget, qreal target)
{
    const bool out = target <= 0;
    if (out == widget->property(fadedOutProperty).toBool())
        return;
    widget->setProperty(fadedOutProperty, out);
    accessibility::setHidden(widget, out);
}

void settle(QWidget* widget, qreal opacity, const std::function<void()>& done)
{
    set(widget, opacity);
    if (done)
        done();
}

} // namespace

void set(QWidget* widget, qreal opacity)
{
    if (opacity >= 1)
        widget->setGraphicsEffect(nullptr);
    else
        effectOf(widget)->setOpacity(opacity);
}

void to(QWidget* widget, qreal target, int milliseconds, std::function<void()> done,
        const std::optional<QEasingCurve>& curve)
{
    QGraphicsOpacityEffect* effect = effectOf(widget);
    followForAssistiveTechnology(widget, target);
    // A newer fade replaces one still running.
    for (auto* running : effect->findChildren<QPropertyAnimation*>())
        running->stop();
    if (milliseconds <= 0 || MotionPreference::shared().reduceMotion() || qFuzzyCompare(effect->opacity(), target)) {
        settle(widget, target, done);
        return;
    }
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(curve.value_or(Easing::easeInOut()));
    animation->setEndValue(target);
    QObject::connect(animation, &QPropertyAnimation::finished, widget,
                     [widget, target, done = std::move(done)] { settle(widget, target, done); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace keldra::fade
