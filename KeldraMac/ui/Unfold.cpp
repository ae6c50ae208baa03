#include "ui/Unfold.h"

#include "ui/Easing.h"
#include "ui/Motion.h"

#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace keldra::unfold {

namespace {

constexpr char unfoldKey[] = "unfold";
constexpr char standInName[] = "unfold-stand-in";

// What the block takes along the orientation at the given breadth (the other dimension).
int unfoldNatural(QWidget* block, Qt::Orientation orientation, int breadth)
{
    if (orientation == Qt::Horizontal)
        return block->sizeHint().width();
    if (block->hasHeightForWidth() && breadth > 0)
        return block->heightForWidth(breadth);
    return block->sizeHint().height();
}

// Takes the block's place in its parent's layout while it moves and paints its picture, cut to
// the extent and faded. A picture, not the block, since an opacity effect over opaque children
// (a scroll area's viewport) leaves stale frames behind, and a block given less than its height
// squeezes its rows.
class UnfoldStandIn : public QWidget {
public:
    UnfoldStandIn(QWidget* block, Qt::Orientation orientation)
        : QWidget(block->parentWidget()), block_(block), orientation_(orientation)
    {
        setObjectName(QLatin1String(standInName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (orientation == Qt::Vertical)
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        else
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // A block that goes takes its stand-in along.
        connect(block, &QObject::destroyed, this, &QObject::deleteLater);
    }

    const QWidget* block() const { return block_; }
    int extent() const { return extent_; }
    qreal opacity() const { return opacity_; }
    void setState(int extent, qreal opacity)
    {
        extent_ = extent;
        opacity_ = opacity;
        updateGeometry();
        update();
    }
    // The block at its own extent for the breadth the stand-in has now.
    int natural() { return unfoldNatural(block_, orientation_, breadth()); }
    // Pictures the block as it stands (a closing block), or at its own size (an opening one).
    void takePicture(bool atOwnSize)
    {
        if (atOwnSize) {
            block_->resize(orientation_ == Qt::Vertical ? QSize(breadth(), natural()) : QSize(natural(), breadth()));
            if (QLayout* layout = block_->layout())
                layout->activate();
        }
        // The block's own drawing on nothing, so that what it stands on (a card's fill) shows
        // through where the block itself draws no background.
        const qreal ratio = devicePixelRatioF();
        picture_ = QPixmap(block_->size() * ratio);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        block_->render(&picture_, QPoint(), QRegion(), QWidget::DrawChildren);
        pictureBreadth_ = breadth();
    }

    QSize sizeHint() const override
    {
        const QSize own = block_ ? block_->sizeHint() : QSize();
        return orientation_ == Qt::Vertical ? QSize(own.width(), extent_) : QSize(extent_, own.height());
    }
    QSize minimumSizeHint() const override { return orientation_ == Qt::Vertical ? QSize(0, extent_) : QSize(extent_, 0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Pictured anew once the stand-in has its breadth, or a new one.
        if (block_ && pictureBreadth_ != breadth())
            takePicture(true);
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    int breadth() const { return orientation_ == Qt::Vertical ? width() : height(); }

    QPointer<QWidget> block_;
    Qt::Orientation orientation_;
    QPixmap picture_;
    int pictureBreadth_ = -1;
    int extent_ = 0;
    qreal opacity_ = 1;
};

UnfoldStandIn* standInOf(const QWidget* block)
{
    QWidget* parent = block->parentWidget();
    if (!parent)
        return nullptr;
    for (QWidget* child : parent->findChildren<QWidget*>(QLatin1String(standInName), Qt::FindDirectChildrenOnly)) {
        auto* standIn = static_cast<UnfoldStandIn*>(child);
        if (standIn->block() == block)
            return standIn;
    }
    return nullptr;
}

// Puts a stand-in in the block's place, or answers the one there; none when no layout of its
// parent holds the block.
UnfoldStandIn* placeStandIn(QWidget* block, Qt::Orientation orientation)
{
    if (UnfoldStandIn* standIn = standInOf(block))
        return standIn;
    QWidget* parent = block->parentWidget();
    if (!parent || !parent->layout())
        return nullptr;
    auto* standIn = new UnfoldStandIn(block, orientation);
    const bool shown = block->isVisible();
    QLayoutItem* replaced = parent->layout()->replaceWidget(block, standIn);
    if (!replaced) {
        delete standIn;
        return nullptr;
    }
    delete replaced;
    if (shown) {
        standIn->setState(orientation == Qt::Vertical ? block->height() : block->width(), 1);
        standIn->setGeometry(block->geometry());
        standIn->takePicture(false);
    } else {
        standIn->setState(0, 0);
    }
    block->hide();
    standIn->show();
    return standIn;
}

// The block takes its place back, shown or not, and its stand-in goes.
void removeStandIn(QWidget* block, bool show)
{
    UnfoldStandIn* standIn = standInOf(block);
    if (!standIn)
        return;
    standIn->setObjectName(QString());
    if (QLayoutItem* replaced = block->parentWidget()->layout()->replaceWidget(standIn, block))
        delete replaced;
    standIn->hide();
    standIn->deleteLater();
    block->setVisible(show);
}

// Off screen nothing is seen to move: the end comes at once.
bool unfoldOnScreen(const QWidget* block)
{
    return block->window()->isVisible();
}

} // namespace

void open(QWidget* block, int milliseconds, Qt::Orientation orientation, const QEasingCurve& curve)
{
    const bool cutShort = moving(block);
    if (!cutShort && block->isVisible())
        return;
    UnfoldStandIn* standIn =
        milliseconds > 0 && unfoldOnScreen(block) ? placeStandIn(block, orientation) : nullptr;
    if (!standIn) {
        motion::stop(block, unfoldKey);
        removeStandIn(block, true);
        block->show();
        return;
    }
    motion::animate(
        block, unfoldKey, milliseconds, curve,
        [standIn, from = standIn->extent(), fromOpacity = standIn->opacity()](qreal progress) {
            standIn->setState(qRound(motion::between(from, standIn->natural(), progress)),
                              motion::between(fromOpacity, 1, progress));
        },
        [block] { removeStandIn(block, true); });
}

void close(QWidget* block, int milliseconds, std::function<void()> done, Qt::Orientation orientation,
           const QEasingCurve& curve)
{
    // A block hidden on purpose is closed already.
    const bool shown = moving(block) || !(block->isHidden() && block->testAttribute(Qt::WA_WState_ExplicitShowHide));
    UnfoldStandIn* standIn = shown && milliseconds > 0 && unfoldOnScreen(block) ? placeStandIn(block, orientation)
                                                                                : nullptr;
    if (!standIn) {
        motion::stop(block, unfoldKey);
        removeStandIn(block, false);
        block->hide();
        if (done)
            done();
        return;
    }
    // A new block, never laid out, closes from its own extent once it has its breadth.
    const bool fresh = !moving(block) && standIn->opacity() == 0;
    if (fresh)
        standIn->setState(standIn->natural(), 1);
    motion::animate(
        block, unfoldKey, milliseconds, curve,
        [standIn, fresh, from = standIn->extent(), fromOpacity = standIn->opacity()](qreal progress) {
            const int start = fresh ? standIn->natural() : from;
            standIn->setState(qRound(motion::between(start, 0, progress)), motion::between(fromOpacity, 0, progress));
        },
        [block, done = std::move(done)] {
            removeStandIn(block, false);
            if (done)
                done();
        });
}

void leave(QWidget* block, int milliseconds, std::function<void()> done, const QEasingCurve& curve)
{
    block->setAttribute(Qt::WA_TransparentForMouseEvents);
    close(block, milliseconds, [block, done = std::move(done)] {
        // Its run may be what calls this.
        block->deleteLater();
        if (done)
            done();
    }, Qt::Vertical, curve);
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

int shownExtent(const QWidget* block, Qt::Orientation orientation)
{
    if (const UnfoldStandIn* standIn = standInOf(block))
        return standIn->extent();
    if (!block->isVisible())
        return 0;
    return orientation == Qt::Vertical ? block->height() : block->width();
}

qreal shownOpacity(const QWidget* block)
{
    if (const UnfoldStandIn* standIn = standInOf(block))
        return standIn->opacity();
    return block->isVisible() ? 1 : 0;
}

} // namespace keldra::unfold
