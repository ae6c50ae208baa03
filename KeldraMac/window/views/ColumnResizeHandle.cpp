/*
 * Turns Qt's hover and mouse events into the three callbacks: a press stores its position, moves
 * report the distance from it, and the release clears it and reports the end.
 */
#include "window/views/ColumnResizeHandle.h"

#include <QMouseEvent>

namespace keldra {

ColumnResizeHandle::ColumnResizeHandle(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("column-resize-handle"));
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_Hover);
}

qreal ColumnResizeHandle::windowX(const QMouseEvent* event) const
{
    // Window coordinates hold still when the handle moves along with the column it resizes; with
    // local ones the handle's own movement would distort the distance.
    return mapTo(window(), event->position()).x();
}

void ColumnResizeHandle::enterEvent(QEnterEvent*)
{
    onHover(true);
}

void ColumnResizeHandle::leaveEvent(QEvent*)
{
    onHover(false);
}

void ColumnResizeHandle::mousePressEvent(QMouseEvent* event)
{
    dragStartX_ = windowX(event);
    event->accept();
}

// The widget keeps the pointer grabbed while the button is down, so the cursor stays during a drag.
void ColumnResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragStartX_)
        return;
    onDrag(windowX(event) - *dragStartX_);
    event->accept();
}

void ColumnResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragStartX_)
        return;
    dragStartX_.reset();
    onDragEnded();
    event->accept();
}

} // namespace keldra
