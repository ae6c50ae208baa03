/*
 * Filters the events of a content widget to turn file drags into calls on the link controller.
 * Hover and drop go to the controller, whose change signals come back to set the overlay, so the
 * overlay is not switched from the event code itself. Resizes keep the overlay as large as the
 * content.
 */
#include "threads/views/ThreadWorkDropTarget.h"

#include "threads/ThreadWorkLinkController.h"
#include "threads/views/ThreadWorkDropOverlay.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace keldra {

ThreadWorkDropTarget* ThreadWorkDropTarget::install(QWidget* content, ThreadWorkLinkController* controller)
{
    return new ThreadWorkDropTarget(content, controller);
}

ThreadWorkDropTarget::ThreadWorkDropTarget(QWidget* content, ThreadWorkLinkController* controller)
    : QObject(content), content_(content), controller_(controller), overlay_(new ThreadWorkDropOverlay(content))
{
    content_->setAcceptDrops(true);
    content_->installEventFilter(this);
    overlay_->setGeometry(content_->rect());
    // Reads both flags afresh, so either signal brings the overlay fully up to date.
    const auto follow = [this] { overlay_->setState(controller_->isDropTargeted(), controller_->isLinking()); };
    connect(controller_, &ThreadWorkLinkController::isDropTargetedChanged, overlay_, follow);
    connect(controller_, &ThreadWorkLinkController::isLinkingChanged, overlay_, follow);
    // The signals report changes only; this call picks up a controller that is already linking.
    follow();
    // The target serves one controller: a screen that links for another model installs anew.
    connect(controller_, &QObject::destroyed, this, &QObject::deleteLater);
}

ThreadWorkDropTarget::~ThreadWorkDropTarget()
{
    // The overlay is the content's child, not this object's, so it has to be deleted here. If the
    // content has already deleted it, the QPointer is null and the delete does nothing.
    delete overlay_;
}

ThreadWorkDropOverlay* ThreadWorkDropTarget::overlay() const
{
    return overlay_;
}

bool ThreadWorkDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    // Deletion after the controller's end is deferred, so events can still arrive with no
    // controller; they go on to the content.
    if (watched != content_ || !controller_)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        overlay_->setGeometry(content_->rect());
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData()->hasUrls())
            return false;
        drag->acceptProposedAction();
        controller_->setDropTargeted(true);
        return true;
    }
    case QEvent::DragLeave:
        controller_->setDropTargeted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls())
            return false;
        drop->acceptProposedAction();
        // No DragLeave follows a drop, so the hover has to be cleared here.
        controller_->setDropTargeted(false);
        controller_->linkDroppedItems(drop->mimeData()->urls());
        return true;
    }
    default:
        return false;
    }
}

} // namespace keldra
