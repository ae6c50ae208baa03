/*
 * Reveals a part by changing the size this holder asks of its layout, while the part itself keeps
 * its full extent. Every size question goes through extentAt, which answers with the moving value
 * during a run and otherwise with the part's extent, or 0 when closed. A run writes that value at
 * each step and asks for a new layout; its end clears the value, hides a closed holder and then
 * emits settled.
 */
#include "ui/RevealClip.h"

#include "ui/LayoutItems.h"
#include "ui/Motion.h"

#include <QEvent>

#include <algorithm>

namespace keldra {

namespace {

constexpr const char* revealClipKey = "extent";

} // namespace

RevealClip::RevealClip(QWidget* part, QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent)
    , orientation_(orientation)
{
    // Fixed along the moving axis, so a layout gives the hinted extent and does not stretch the
    // holder past it.
    if (orientation_ == Qt::Vertical)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    if (part)
        setPart(part);
}

void RevealClip::setPart(QWidget* part)
{
    // Setting the same part again must stop here, or the part meant to stay would be discarded.
    if (part == part_)
        return;
    discardWidget(part_);
    part_ = part;
    if (part_) {
        part_->setParent(this);
        placePart();
        part_->show();
    }
    updateGeometry();
}

void RevealClip::setOpen(bool open, int milliseconds, const QEasingCurve& curve)
{
    // Repeating the present state does nothing at rest, but during a run it starts a new one from
    // the extent shown now.
    if (open == open_ && !moving_)
        return;
    // Read before open_ changes: at rest the extent depends on that flag, and the run would
    // otherwise start at its own end.
    const int from = shownExtent();
    open_ = open;
    if (open_)
        show();
    run(from, milliseconds, curve);
}

void RevealClip::settleFrom(int extent, int milliseconds, const QEasingCurve& curve)
{
    run(extent, milliseconds, curve);
}

int RevealClip::shownExtent() const
{
    return extentAt(width());
}

int RevealClip::partExtent(int width) const
{
    if (!part_)
        return 0;
    // As a layout would size the part: its hint within its own bounds.
    const QSize hint = part_->sizeHint().expandedTo(part_->minimumSize()).boundedTo(part_->maximumSize());
    if (orientation_ == Qt::Horizontal)
        return hint.width();
    // Before the first layout the width can be 0, and the plain hint serves then.
    if (part_->hasHeightForWidth() && width > 0)
        return std::clamp(part_->heightForWidth(width), part_->minimumHeight(), part_->maximumHeight());
    return hint.height();
}

int RevealClip::extentAt(int width) const
{
    // A curve may overshoot, so a value below zero counts as 0.
    if (moving_)
        return std::max(0, qRound(*moving_));
    return open_ ? partExtent(width) : 0;
}

void RevealClip::run(int from, int milliseconds, const QEasingCurve& curve)
{
    // The end is taken at every step: the part's own extent may only be known once laid out.
    motion::animate(
        this, revealClipKey, milliseconds, curve,
        [this, from](qreal progress) {
            moving_ = motion::between(from, open_ ? partExtent(width()) : 0, progress);
            updateGeometry();
        },
        [this] {
            // Cleared first, so the new geometry comes from the part's own size again. The signal
            // goes last, so that listeners find the final state.
            moving_.reset();
            if (!open_)
                hide();
            updateGeometry();
            Q_EMIT settled();
        });
}

QSize RevealClip::sizeHint() const
{
    if (orientation_ == Qt::Horizontal)
        return {shownExtent(), part_ ? part_->sizeHint().height() : 0};
    return {part_ ? part_->sizeHint().width() : 0, shownExtent()};
}

QSize RevealClip::minimumSizeHint() const
{
    if (orientation_ == Qt::Horizontal)
        return {shownExtent(), part_ ? part_->minimumSizeHint().height() : 0};
    return {part_ ? part_->minimumSizeHint().width() : 0, shownExtent()};
}

int RevealClip::heightForWidth(int width) const
{
    return orientation_ == Qt::Vertical ? extentAt(width) : QWidget::heightForWidth(width);
}

// A part without a layout above it tells its holder of a new size hint by this event.
bool RevealClip::event(QEvent* event)
{
    // Placed again here because a new hint need not resize the holder, and then no resize event
    // would follow.
    if (event->type() == QEvent::LayoutRequest) {
        placePart();
        updateGeometry();
    }
    return QWidget::event(event);
}

void RevealClip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePart();
}

// The part gets its full extent even where the holder is smaller; Qt clips a child to its parent,
// which hides the rest.
void RevealClip::placePart()
{
    if (!part_)
        return;
    if (orientation_ == Qt::Horizontal)
        part_->setGeometry(0, 0, partExtent(width()), height());
    else
        part_->setGeometry(0, 0, width(), partExtent(width()));
}

} // namespace keldra
