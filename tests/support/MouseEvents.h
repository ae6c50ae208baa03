#pragma once

#include <QEvent>
#include <QPointF>

class QWidget;

namespace keldra::test {

// Sends one left-button mouse event of `type` at `position`, in the widget's coordinates; a release
// carries no buttons.
void sendMouse(QWidget& widget, QEvent::Type type, QPointF position);
// A left-button press and release at `position`.
void click(QWidget& widget, QPointF position);

} // namespace keldra::test
