#include "MouseEvents.h"

#include <QApplication>
#include <QMouseEvent>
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

} // namespace keldra::test
