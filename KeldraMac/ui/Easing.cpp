/*
 * Builds the timing curves from their two inner control points and evaluates a damped spring in
 * closed form.
 */
#include "ui/Easing.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keldra::Easing {

namespace {

QEasingCurve bezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

QEasingCurve easeIn()
{
    return bezier({0.42, 0}, {1, 1});
}

QEasingCurve easeOut()
{
    return bezier({0, 0}, {0.58, 1});
}

QEasingCurve easeInOut()
{
    return bezier({0.42, 0}, {0.58, 1});
}

qreal springProgress(qreal seconds, qreal response, qreal dampingFraction)
{
    if (seconds <= 0)
        return 0;
    const qreal omega = 2 * std::numbers::pi / response;
    // Held below 1 because damped would otherwise be 0 and is divided by below.
    const qreal zeta = std::clamp(dampingFraction, 0.0, 0.999);
    const qreal damped = omega * std::sqrt(1 - zeta * zeta);
    const qreal decay = std::exp(-zeta * omega * seconds);
    // Without damping, half a response gives a cosine of -1 and a result of 2, the furthest
    // overshoot.
    return 1 - decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

} // namespace keldra::Easing
