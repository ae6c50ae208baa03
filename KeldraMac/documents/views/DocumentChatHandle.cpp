/*
 * Turns mouse movement over a narrow strip into drag signals, measured from the press, and leaves
 * any resizing to the receiver.
 */
#include "documents/views/DocumentChatHandle.h"

#include "documents/views/MacDocumentDetailView.h"
#include "ui/Palette.h"

#include <QMouseEvent>
#include <QPainter>

namespace keldra {

DocumentChatHandle::DocumentChatHandle(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("document-chat-handle"));
    setFixedWidth(int(MacDocumentDetailView::chatHandleWidth));
    setCursor(Qt::SplitHCursor);
}

void DocumentChatHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
    painter.fillRect(QRect(width() / 2, 0, 1, height()), Palette::border());
}

void DocumentChatHandle::mousePressEvent(QMouseEvent* event)
{
    // Global coordinates keep the travel right even if the handle itself moves during the drag.
    pressX_ = event->globalPosition().x();
    dragging_ = false;
}

void DocumentChatHandle::mouseMoveEvent(QMouseEvent* event)
{
    const double translation = event->globalPosition().x() - pressX_;
    // The one-point threshold applies until the drag starts; afterwards a return to 0 is still
    // reported.
    if (!dragging_ && std::abs(translation) < 1)
        return;
    const bool first = !dragging_;
    dragging_ = true;
    emit dragged(translation, first);
}

void DocumentChatHandle::mouseReleaseEvent(QMouseEvent*)
{
    // A click without a drag emits nothing.
    if (dragging_)
        emit released();
    dragging_ = false;
}

} // namespace keldra
