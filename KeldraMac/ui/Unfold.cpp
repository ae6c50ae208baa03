#include "ui/Unfold.h"

#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/Motion.h"

#include <QWidget>

namespace keldra::unfold {

namespace {

constexpr char unfoldKey[] = "unfold";

int unfoldExtent(const QWidget* block, Qt::Orientation orientation)
{
    return orientation == Qt::Vertical ? block->height() : block->width();
}

// What the block would take without a cap, for the width it has.
int unfoldNatural(const QWidget* block, Qt::Orientation orientation)
{
    if (orientation == Qt::Horizontal)
        return block->sizeHint().width();
    if (block->hasHeightForWidth() && block->width() > 0)
        return block->heightForWidth(block->width());
    return block->sizeHint().height();
}

void unfoldCap(QWidget* block, Qt::Orientation orientation, int extent)
{
    if (orientation == Qt::Vertical)
        block->setMaximumHeight(extent);
    else
        block->setMaximumWidth(extent);
}

// Off screen nothing is seen to move: the end comes at once.
bool unfoldOnScreen(const QWidget* block)
{
    return block->window()->isVisible();
}

} // namespace

void open(QWidget* block, int milliseconds, Qt::Orientation orientation)
{
    const bool cutShort = moving(block);
    if (!cutShort && block->isVisible())
        return;
    const int duration = unfoldOnScreen(block) ? milliseconds : 0;
    const int from = cutShort ? unfoldExtent(block, orientation) : 0;
    if (!cutShort)
        fade::to(block, 0, 0);
    unfoldCap(block, orientation, from);
    block->show();
    fade::to(block, 1, duration, {}, Easing::easeInOut());
    motion::animate(
        block, unfoldKey, duration, Easing::easeInOut(),
        [block, orientation, from](qreal progress) {
            const int to = unfoldNatural(block, orientation);
            unfoldCap(block, orientation, qRound(motion::between(from, to, progress)));
        },
        [block, orientation] { unfoldCap(block, orientation, QWIDGETSIZE_MAX); });
}

void close(QWidget* block, int milliseconds, std::function<void()> done, Qt::Orientation orientation)
{
    // A block hidden on purpose is closed already; a new one, not laid out yet, stands at its own extent.
    const bool shown = !(block->isHidden() && block->testAttribute(Qt::WA_WState_ExplicitShowHide));
    const int duration = shown && unfoldOnScreen(block) ? milliseconds : 0;
    const int from = block->isVisible() || moving(block) ? unfoldExtent(block, orientation)
                                                         : unfoldNatural(block, orientation);
    if (duration > 0)
        block->show();
    fade::to(block, 0, duration, {}, Easing::easeInOut());
    motion::animate(
        block, unfoldKey, duration, Easing::easeInOut(),
        [block, orientation, from](qreal progress) {
            unfoldCap(block, orientation, qRound(motion::between(from, 0, progress)));
        },
        [block, orientation, done = std::move(done)] {
            block->hide();
            // Shown again by other means, it shows whole.
            unfoldCap(block, orientation, QWIDGETSIZE_MAX);
            fade::to(block, 1, 0);
            if (done)
                done();
        });
}

void leave(QWidget* block, int milliseconds, std::function<void()> done)
{
    block->setAttribute(Qt::WA_TransparentForMouseEvents);
    close(block, milliseconds, [block, done = std::move(done)] {
        // Its run may be what calls this.
        block->deleteLater();
        if (done)
            done();
    });
}

void refold(QWidget* body, bool wasOpen, bool isOpen, int milliseconds)
{
    if (!isOpen)
        leave(body, milliseconds);
    else if (!wasOpen)
        open(body, milliseconds);
}

bool moving(const QWidget* block)
{
    return motion::running(block, unfoldKey);
}

} // namespace keldra::unfold
