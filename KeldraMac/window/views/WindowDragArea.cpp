#include "window/views/WindowDragArea.h"

#include <QMouseEvent>
#include <QWindow>

namespace keldra {

WindowDragArea::WindowDragArea(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (QWindow* window = this->window()->windowHandle())
        window->startSystemMove();
    event->accept();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    QWidget* window = this->window();
    window->setWindowState(window->windowState() ^ Qt::WindowMaximized);
    event->accept();
}

} // namespace keldra
