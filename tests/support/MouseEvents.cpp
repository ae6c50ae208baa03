#include "MouseEvents.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace keldra::test {

void sendMouse(QWidget& widget, QEvent::Type type, QPointF position)
{
    sendMouse(widget, type, position, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
}

void sendMouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget.mapToGlobal(position), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void click(QWidget& widget, QPointF position)
{
    sendMouse(widget, QEvent::MouseButtonPress, position);
    sendMouse(widget, QEvent::MouseButtonRelease, position);
}

void clickThrough(QWidget& widget, QPointF position)
{
    QWidget* target = widget.childAt(position.toPoint());
    if (!target)
        target = &widget;
    click(*target, target->mapFrom(&widget, position));
}

// Qt passes an ignored turn up to the parents only when it comes from the window system, so this
// walks up as it does: each receiver gets the turn accepted, and one that keeps it accepted ends it.
void wheelThrough(QWidget& widget, QPointF position, int notches)
{
    QWidget* root = widget.window();
    const QPointF inRoot = widget.mapTo(root, position);
    QWidget* receiver = root->childAt(inRoot.toPoint());
    if (!receiver)
        receiver = root;
    QPointF local = receiver->mapFrom(root, inRoot);
    while (receiver) {
        QWheelEvent event(local, receiver->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        if (QApplication::sendEvent(receiver, &event) && event.isAccepted())
            return;
        if (receiver->isWindow() || receiver->testAttribute(Qt::WA_NoMousePropagation))
            return;
        local = receiver->mapToParent(local);
        receiver = receiver->parentWidget();
    }
}

} // namespace keldra::test
