#include "ui/Motion.h"

#include "ui/MotionPreference.h"

#include <QVariantAnimation>

namespace keldra::motion {

namespace {

QString motionName(const char* key)
{
    return QStringLiteral("motion:") + QLatin1String(key);
}

QVariantAnimation* runOf(const QObject* owner, const char* key)
{
    return owner->findChild<QVariantAnimation*>(motionName(key), Qt::FindDirectChildrenOnly);
}

} // namespace

void animate(QObject* owner, const char* key, int milliseconds, const QEasingCurve& curve,
             std::function<void(qreal progress)> step, std::function<void()> done)
{
    stop(owner, key);
    if (milliseconds <= 0 || MotionPreference::shared().reduceMotion()) {
        step(1);
        if (done)
            done();
        return;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setObjectName(motionName(key));
    animation->setDuration(milliseconds);
    animation->setEasingCurve(curve);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [step](const QVariant& value) { step(value.toReal()); });
    QObject::connect(animation, &QVariantAnimation::finished, owner, [animation, done = std::move(done)] {
        // Renamed first, so that a run started from done is not taken for this one.
        animation->setObjectName(QString());
        animation->deleteLater();
        if (done)
            done();
    });
    // The start state shows at once; the animation's first frame comes only with the next tick.
    step(0);
    animation->start();
}

void stop(QObject* owner, const char* key)
{
    if (QVariantAnimation* run = runOf(owner, key)) {
        run->setObjectName(QString());
        run->disconnect(owner);
        run->stop();
        run->deleteLater();
    }
}

QColor between(const QColor& from, const QColor& to, qreal progress)
{
    // The ends are the colours themselves, not a rounding of them.
    if (progress == 0)
        return from;
    if (progress == 1)
        return to;
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(between(a.redF(), b.redF(), progress)), float(between(a.greenF(), b.greenF(), progress)),
                            float(between(a.blueF(), b.blueF(), progress)), float(between(a.alphaF(), b.alphaF(), progress)));
}

bool running(const QObject* owner, const char* key)
{
    return runOf(owner, key) != nullptr;
}

} // namespace keldra::motion
