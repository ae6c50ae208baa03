/*
 * Turns left-button mouse events inside one column into a drag or a click on the selection object.
 * A press records where it began, moves beyond a threshold make it a drag, and the release either
 * ends that drag or counts as a click. Positions are mapped to the column's coordinates before
 * they are used.
 */
#include "notebooks/views/BlockSelectionGestures.h"

#include "notebooks/BlockDragSelection.h"

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QWidget>

namespace keldra {

BlockSelectionGestures::BlockSelectionGestures(QWidget* column, BlockDragSelection* selection)
    : QObject(column), column_(column), selection_(selection)
{
    // Qt sends a mouse event to the child under the pointer, so a filter on the column alone would
    // miss presses inside its children.
    qApp->installEventFilter(this);
}

BlockSelectionGestures::~BlockSelectionGestures()
{
    qApp->removeEventFilter(this);
}

bool BlockSelectionGestures::inColumn(QObject* receiver) const
{
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    // A QWindow also receives mouse events and fails the cast. The two QPointers turn null when
    // their objects are destroyed, and the code after this check relies on both.
    return widget && column_ && selection_ && (widget == column_ || column_->isAncestorOf(widget));
}

bool BlockSelectionGestures::eventFilter(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (!inColumn(receiver))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // An event a child ignores comes here again for each parent; pressing_ makes the repeats
    // of a press and release do nothing, and a repeated move moves to the same place.
    const QPointF at = column_->mapFromGlobal(mouse->globalPosition());
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
        pressed(at);
    else if (type == QEvent::MouseMove && pressing_ && (mouse->buttons() & Qt::LeftButton))
        moved(at);
    else if (type == QEvent::MouseButtonRelease && pressing_ && mouse->button() == Qt::LeftButton)
        released(*mouse, at);
    return false;
}

void BlockSelectionGestures::pressed(const QPointF& at)
{
    if (pressing_)
        return;
    pressing_ = true;
    dragging_ = false;
    start_ = at;
}

void BlockSelectionGestures::moved(const QPointF& at)
{
    // The distance counts in any direction: from (10, 10), a move to (12, 12) is about 2.8 and too
    // short, while (10, 13) is 3 and starts the drag. Once started, moving back near the start
    // still updates it.
    if (!dragging_ && QLineF(start_, at).length() < minimumDrag)
        return;
    dragging_ = true;
    selection_->dragChanged(start_.y(), at.y());
}

void BlockSelectionGestures::released(const QMouseEvent& event, const QPointF& at)
{
    pressing_ = false;
    if (dragging_) {
        dragging_ = false;
        selection_->dragEnded();
        return;
    }
    selection_->click(at.y(), event.modifiers().testFlag(Qt::ShiftModifier));
}

} // namespace keldra
