#include "MouseEvents.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace keldra::test {

void sendMouse(QWidget& widget, QEvent::Type type, QPointF position)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void click(QWidget& widget, QPointF position)
{
    sendMouse(widget, QEvent::MouseButtonPress, position);
    sendMouse(widget, QEvent::MouseButtonRelease, position);
}

} // namespace keldra::test
