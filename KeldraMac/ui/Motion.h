#pragma once

#include <QColor>
#include <QEasingCurve>

#include <functional>

class QObject;

namespace keldra::motion {

// The durations the views animate with, in milliseconds.
inline constexpr int quick = 150;
inline constexpr int standard = 200;
inline constexpr int settle = 300;

// Runs step with the eased progress from 0 to 1 over the duration, then done. The run belongs to
// its owner and its key: a newer run under the same key replaces one still going (its done never
// comes), and the owner's end ends it. Without a duration, or when the user asks for less motion,
// step(1) and done come at once, before this returns.
void animate(QObject* owner, const char* key, int milliseconds, const QEasingCurve& curve,
             std::function<void(qreal progress)> step, std::function<void()> done = {});

// Ends the owner's run under the key where it stands, without its done.
void stop(QObject* owner, const char* key);

// Whether the owner has a run going under the key.
bool running(const QObject* owner, const char* key);

// The value a fraction of the way from one to the other.
inline qreal between(qreal from, qreal to, qreal progress) { return from + (to - from) * progress; }
// The colour a fraction of the way from one to the other, channel by channel with its opacity.
QColor between(const QColor& from, const QColor& to, qreal progress);

} // namespace keldra::motion
