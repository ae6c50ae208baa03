#pragma once

#include <QEasingCurve>
#include <QObject>

#include <functional>

class QWidget;

namespace keldra {

// One of the launcher's timings: a curve over a duration. A spring runs until it has settled to a
// thousandth of its travel and ends exactly on its target.
struct LauncherAnimation {
    enum class Reduced { toReducedEase, none, itself };

    QEasingCurve curve;
    int milliseconds = 0;
    // What it becomes when the user asks for less motion.
    Reduced reduced = Reduced::none;
};

// The launcher's motion in one place, so every mode moves alike. Each animation is made on first
// use and kept. Springs are given as the response (seconds per undamped period) and damping fraction.
class LauncherMotion {
public:
    static constexpr double appearResponse = 0.34;
    static constexpr double appearDamping = 0.72;
    static constexpr int disappearMilliseconds = 130;
    static constexpr double switchResponse = 0.30;
    static constexpr double switchDamping = 0.62;
    static constexpr int reducedMilliseconds = 150;
    static constexpr double selectionResponse = 0.18;
    static constexpr double selectionDamping = 0.85;
    static constexpr double listResponse = 0.22;
    static constexpr double listDamping = 0.85;
    static constexpr double chromeResponse = 0.26;
    static constexpr double chromeDamping = 0.85;

    // The card's content becoming visible.
    static const LauncherAnimation& appearSpring();
    // The card's content being hidden.
    static const LauncherAnimation& disappearEase();
    // The mode menu, create stages, scope changes and the change between modes.
    static const LauncherAnimation& switchSpring();
    // Stands in for the three above when the user asks for less motion.
    static const LauncherAnimation& reducedEase();
    // The keyboard selection moving.
    static const LauncherAnimation& selectionSpring();
    // A list's content or height changing.
    static const LauncherAnimation& listSpring();
    // The search filter row and the shortcut hint bar coming and going.
    static const LauncherAnimation& chromeSpring();

    // The animation to run now: the given one, its reduced form, or none (a change made at once).
    static const LauncherAnimation* chosen(const LauncherAnimation& animation);
    static const LauncherAnimation* chosen(const LauncherAnimation& animation, bool reduceMotion);
    // How long a spring takes to settle to a thousandth of its travel.
    static int settleMilliseconds(double response, double dampingFraction);

    // Runs step with the progress from 0 to 1 (a spring overshoots) under the owner, replacing the
    // owner's run of the same name. Without an animation step(1) runs at once. The last step is
    // always exactly 1, so nothing is left half way.
    static void run(QObject& owner, const char* name, const LauncherAnimation* animation,
                    const std::function<void(qreal)>& step);
    // Fades the widget in from clear; it drops its effect at the end.
    static void fadeIn(QWidget& widget, const LauncherAnimation* animation);
    // Takes the widget's fixed height to the given one; changed runs at every step.
    static void resize(QWidget& widget, int height, const LauncherAnimation* animation,
                       const std::function<void()>& changed);
};

// The card's entrance: its horizontal and vertical scale and its opacity.
struct JellyFrame {
    static constexpr int milliseconds = 350;

    double x = 1;
    double y = 1;
    double opacity = 1;

    bool operator==(const JellyFrame&) const = default;

    // The value of the three tracks the given time after the entrance starts: the width starts at
    // 0.8 and overshoots first, the height at 0.6 and overshoots second, both at rest after 0.35 s;
    // fully opaque after 0.08 s. After the end, the resting value.
    static JellyFrame at(int milliseconds);
};

} // namespace keldra
