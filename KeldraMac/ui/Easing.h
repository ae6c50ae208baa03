#pragma once

#include <QEasingCurve>

namespace keldra::Easing {

// The standard timing curves the views animate with, as cubic Béziers.
QEasingCurve easeOut();
QEasingCurve easeInOut();
// How far a spring released from 0 towards 1 has come after the given seconds, for a spring of the
// given response (seconds per undamped period) and damping fraction; overshoots when underdamped.
qreal springProgress(qreal seconds, qreal response, qreal dampingFraction);

} // namespace keldra::Easing
