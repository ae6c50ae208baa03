/*
 * Handles what evidence rows share: the origin mark, the highlight and the click, using a card,
 * badge and opens_ flag that derived constructors supply.
 */
#include "threads/views/ThreadTimelineSourceRow.h"

#include "threads/views/TimelineRowParts.h"

#include <QLabel>
#include <QMouseEvent>

namespace keldra {

ThreadTimelineSourceRow::ThreadTimelineSourceRow(std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), onOpen_(std::move(onOpen))
{
}

bool ThreadTimelineSourceRow::isOrigin() const
{
    // Tests the badge's own hidden flag, so the answer holds even while a parent is not on screen.
    return origin_ && !origin_->isHidden();
}

void ThreadTimelineSourceRow::setOrigin(bool isOrigin)
{
    if (origin_)
        origin_->setVisible(isOrigin);
}

bool ThreadTimelineSourceRow::isHighlighted() const
{
    // Needs card_ to be set already.
    return card_->isHighlighted();
}

void ThreadTimelineSourceRow::setHighlighted(bool isHighlighted, int fadeMilliseconds)
{
    card_->setHighlighted(isHighlighted, fadeMilliseconds);
}

void ThreadTimelineSourceRow::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(event->button() == Qt::LeftButton); // the release then comes here
}

void ThreadTimelineSourceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && opens_ && onOpen_)
        onOpen_();
    QWidget::mouseReleaseEvent(event);
}

} // namespace keldra
