/*
 * Fades a button between opacities as it is pressed, released, enabled or disabled. The helper
 * object is a child of its button and watches its signals and events. Each change ends in
 * update(), which reads the button's state afresh instead of tracking it.
 */
#include "threads/views/MailPressStyle.h"

#include "ui/Easing.h"
#include "ui/MotionPreference.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace keldra {

namespace {
constexpr int pressMilliseconds = 100;
} // namespace

void MailPressStyle::apply(QAbstractButton& button, qreal disabledOpacity)
{
    new MailPressStyle(button, disabledOpacity);
}

qreal MailPressStyle::restingOpacity(bool isEnabled, bool isDown, qreal disabledOpacity)
{
    // Disabled is tested first, so a button disabled while held shows disabledOpacity, not 0.6.
    if (!isEnabled)
        return disabledOpacity;
    return isDown ? pressedOpacity : 1.0;
}

MailPressStyle::MailPressStyle(QAbstractButton& button, qreal disabledOpacity)
    : QObject(&button), button_(button), disabledOpacity_(disabledOpacity)
{
    // The effect must be installed before update(0), which does nothing without one.
    button.setGraphicsEffect(new QGraphicsOpacityEffect(&button));
    connect(&button, &QAbstractButton::pressed, this, [this] { update(pressMilliseconds); });
    connect(&button, &QAbstractButton::released, this, [this] { update(pressMilliseconds); });
    button.installEventFilter(this);
    update(0);
}

bool MailPressStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &button_ && event->type() == QEvent::EnabledChange)
        update(0);
    return QObject::eventFilter(watched, event);
}

void MailPressStyle::update(int milliseconds)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button_.graphicsEffect());
    if (!effect)
        return;
    const qreal target = restingOpacity(button_.isEnabled(), button_.isDown(), disabledOpacity_);
    // Two animations on one opacity would compete, so the old one stops first and, being started
    // with DeleteWhenStopped, removes itself.
    for (auto* running : effect->findChildren<QPropertyAnimation*>())
        running->stop();
    if (milliseconds <= 0 || MotionPreference::shared().reduceMotion()) {
        effect->setOpacity(target);
        return;
    }
    // No start value is set, so the fade begins at the current opacity: a release at 0.8 runs from
    // 0.8 to 1.0 without a jump.
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(Easing::easeOut());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace keldra
