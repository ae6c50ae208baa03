#pragma once

#include <QEasingCurve>
#include <QtGlobal>

#include <functional>
#include <optional>

class QWidget;

namespace keldra::fade {

// Animates the widget's opacity from where it is to the target over the duration, ease-in-out
// unless another curve is given; without a duration, or when the user asks for less motion, the
// target is set at once. At the end a fully opaque widget drops its effect and done runs (also when
// set at once). A widget fading out, or faded out, is hidden from assistive technology until it
// fades in again.
void to(QWidget* widget, qreal opacity, int milliseconds, std::function<void()> done = {},
        const std::optional<QEasingCurve>& curve = std::nullopt);

// Dims the widget to the opacity at once, or shows it plainly at 1: under an opacity effect a
// widget is drawn into a picture of its own at every paint, so a fully opaque one goes without.
void set(QWidget* widget, qreal opacity);

} // namespace keldra::fade
