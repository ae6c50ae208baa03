#pragma once

#include <QEasingCurve>

namespace keldra::Easing {

// The standard timing curves the views animate with, as cubic Béziers.
QEasingCurve easeIn();
QEasingCurve easeOut();
QEasingCurve easeInOut();
// How far a spring released from 0 towards 1 has come after the given seconds, for a spring of the
// given response (seconds per undamped period) and damping fraction; overshoots when underdamped.
qreal springProgress(qreal seconds, qreal response, qreal dampingFraction);

// That spring as a curve over a run of the given length, the run's progress taken as its time; it
// ends on 1. The length should let the spring settle. A custom curve takes a plain function, so
// each spring is its own instance: `Spring` names its run's `milliseconds`, its `response` and its
// `dampingFraction` as constants (a type, since a double cannot be a template argument everywhere).
template <class Spring>
QEasingCurve springCurve()
{
    QEasingCurve curve;
    curve.setCustomType([](qreal progress) {
        return progress >= 1 ? 1.0
                             : springProgress(progress * Spring::milliseconds / 1000.0, Spring::response,
                                              Spring::dampingFraction);
    });
    return curve;
}

} // namespace keldra::Easing
