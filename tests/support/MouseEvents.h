#pragma once

#include <QEvent>
#include <QPointF>

class QWidget;

namespace keldra::test {

// Sends one left-button mouse event of `type` at `position`, in the widget's coordinates. A move
// names no button of its own; the buttons held are the left one, or none after a release, unless
// given.
void sendMouse(QWidget& widget, QEvent::Type type, QPointF position);
void sendMouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButtons held);
// A left-button press and release at `position`.
void click(QWidget& widget, QPointF position);
// A left-button click at `position` delivered as the window system would: to the deepest child
// there that takes the mouse, from where an ignored event goes up to its parents.
void clickThrough(QWidget& widget, QPointF position);
// Turns the wheel by `notches` (positive away from the user, scrolling up) at `position`, in the
// widget's coordinates, as the window system does: to the deepest child of the widget's window
// there, from where an ignored turn goes up to its parents.
void wheelThrough(QWidget& widget, QPointF position, int notches);

} // namespace keldra::test
