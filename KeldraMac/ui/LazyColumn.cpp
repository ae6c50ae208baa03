/*
 * Shows a long column of keyed rows, making each row only when it comes within one viewport height
 * of the visible part. Until then a placeholder of estimated height holds its place in the layout.
 * Scrolling, resizing, showing and new keys all lead to makeVisibleRows, which swaps placeholders
 * for rows and then reports those that came into view. Because real heights differ from the
 * estimate, positions shift as rows are made, so layouts are flushed before measuring and a scroll
 * corrects itself at its end.
 */
#include "ui/LazyColumn.h"

#include "ui/Easing.h"
#include "ui/LayoutItems.h"
#include "ui/MotionPreference.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace keldra {

namespace {

const char lazyColumnKeyProperty[] = "lazyColumnKey";
// The height a row is taken to have before it is made.
constexpr int estimatedRowHeight = 44;

// Lays out what changed now, so that positions can be read at once.
void flushLayouts()
{
    // A null receiver means the pending layout requests of every widget, not just this column's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

LazyColumn::LazyColumn(MakeRow makeRow, QWidget* parent) : QScrollArea(parent), makeRow_(std::move(makeRow))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(content);
    column_->setObjectName(QStringLiteral("lazyColumn"));
    centring->addWidget(column_);
    rows_ = new QVBoxLayout(column_);
    rows_->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare height, so that a few rows stay at the top. It has to remain the
    // last item.
    rows_->addStretch(1);
    setWidget(content);
    content->setAutoFillBackground(false); // after setWidget, which turns it on
    viewport()->setAutoFillBackground(false);
    // Animating the bar's value emits valueChanged at each step, so rows are made along the way.
    animation_ = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation_->setEasingCurve(Easing::easeOut());
    connect(animation_, &QPropertyAnimation::finished, this, &LazyColumn::settleScroll);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisibleRows(); });
}

void LazyColumn::setSpacing(int spacing)
{
    rows_->setSpacing(spacing);
}

void LazyColumn::setColumnMargins(const QMargins& margins)
{
    rows_->setContentsMargins(margins);
}

void LazyColumn::setMaximumColumnWidth(int width)
{
    column_->setMaximumWidth(width);
    // The viewport may be as wide as before, and relayout would then return early with the old
    // margins.
    lastViewportWidth_ = -1;
    relayout();
}

void LazyColumn::setHeader(QWidget* header)
{
    if (header_) {
        rows_->removeWidget(header_);
        discardWidget(header_);
    }
    header_ = header;
    if (header) {
        header->setParent(column_);
        rows_->insertWidget(0, header);
        header->show();
    }
}

void LazyColumn::setKeys(QStringList keys)
{
    // Slots move over by key, so a row already made survives reordering with its state. Only keys
    // new to the list get a placeholder.
    const std::map<QString, Slot> old = std::exchange(slots_, {});
    for (const QString& key : keys) {
        const auto kept = old.find(key);
        slots_[key] = kept != old.end() ? kept->second : Slot{placeholder(), false};
    }
    for (const auto& [key, slot] : old) {
        if (slots_.count(key) || !slot.widget)
            continue;
        rows_->removeWidget(slot.widget);
        discardWidget(slot.widget);
        inView_.erase(key);
        // A key that never got beyond its placeholder goes without a signal. A handler already
        // finds no row for the key.
        if (slot.made)
            emit rowRemoved(key);
    }
    keys_ = keys;
    // This deletes the layout's items, not their widgets, which stay children of the column and
    // are added again in the new order.
    while (QLayoutItem* item = rows_->takeAt(0))
        delete item;
    if (header_)
        rows_->addWidget(header_);
    for (const QString& key : keys_)
        if (QWidget* widget = slots_[key].widget)
            rows_->addWidget(widget);
    rows_->addStretch(1);
    makeVisibleRows();
}

QWidget* LazyColumn::row(const QString& key) const
{
    const auto slot = slots_.find(key);
    return slot != slots_.end() && slot->second.made ? slot->second.widget.data() : nullptr;
}

QWidget* LazyColumn::makeRow(const QString& key)
{
    const auto slot = slots_.find(key);
    if (slot == slots_.end())
        return nullptr;
    if (slot->second.made)
        return slot->second.widget;
    QWidget* row = makeRow_(key, column_);
    row->setProperty(lazyColumnKeyProperty, key);
    row->installEventFilter(this);
    if (QWidget* stand = slot->second.widget) {
        // replaceWidget hands back the old layout item, which the caller must delete. The
        // placeholder widget is discarded separately.
        delete rows_->replaceWidget(stand, row);
        discardWidget(stand);
    }
    slot->second = Slot{row, true};
    row->show();
    return row;
}

void LazyColumn::scrollToKey(const QString& key, Anchor anchor, int durationMs)
{
    if (QWidget* row = makeRow(key))
        scrollToWidget(row, anchor, durationMs);
}

void LazyColumn::scrollToWidget(QWidget* target, Anchor anchor, int durationMs)
{
    // The target may be anything inside the content, such as a widget within a row.
    if (!target || !widget()->isAncestorOf(target))
        return;
    // An animation stopped midway does not emit finished, so the earlier target is not settled.
    animation_->stop();
    scrollTarget_ = target;
    scrollAnchor_ = anchor;
    const std::optional<int> value = scrollValueFor(*target, anchor);
    if (!value)
        return;
    if (durationMs > 0 && !MotionPreference::shared().reduceMotion()) {
        animation_->setDuration(durationMs);
        animation_->setStartValue(verticalScrollBar()->value());
        // This end value rests partly on estimated heights; settleScroll corrects it when the
        // animation finishes.
        animation_->setEndValue(*value);
        animation_->start();
        return;
    }
    verticalScrollBar()->setValue(*value);
    settleScroll();
}

// Rows made on the way have their real heights, which can move the target: follow it until it stays.
void LazyColumn::settleScroll()
{
    // Each setValue makes the rows around the new position before it returns. If a 44 pixel
    // placeholder above the target becomes a row of 120, the target moves down by 76 and the next
    // pass follows. Four passes bound the work if the position keeps changing.
    for (int pass = 0; pass < 4 && scrollTarget_; ++pass) {
        const std::optional<int> value = scrollValueFor(*scrollTarget_, scrollAnchor_);
        if (!value || *value == verticalScrollBar()->value())
            break;
        verticalScrollBar()->setValue(*value);
    }
    scrollTarget_ = nullptr;
}

// Where the scroll bar must stand for the widget to be in view; none when it already is.
std::optional<int> LazyColumn::scrollValueFor(QWidget& target, Anchor anchor) const
{
    flushLayouts();
    const int top = target.mapTo(widget(), QPoint(0, 0)).y();
    const int bottom = top + target.height();
    const int shown = verticalScrollBar()->value();
    const int height = viewport()->height();
    std::optional<int> value;
    // With 100 to 500 shown, a target from 480 to 560 gives min(480, 160) = 160, just enough to
    // show its bottom. One from 480 to 1080 is taller than the view and gives min(480, 680) = 480,
    // so its top is shown.
    if (anchor == Anchor::top || top < shown)
        value = top;
    else if (bottom > shown + height)
        value = std::min(top, bottom - height);
    // Near the end of the column the bar cannot go as far as asked. Unclamped, the value would
    // never equal the bar's and settleScroll would use up its passes.
    if (value)
        value = std::clamp(*value, verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    return value;
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        auto* row = static_cast<QWidget*>(watched);
        const QString key = row->property(lazyColumnKeyProperty).toString();
        const auto slot = slots_.find(key);
        // A discarded row can still send events until it is deleted, and QScrollArea filters its
        // content widget through here too. Only the widget now in the slot is reported.
        if (slot != slots_.end() && slot->second.widget == row)
            emit rowFrameChanged(key, row->geometry());
    }
    return QScrollArea::eventFilter(watched, event);
}

void LazyColumn::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The margins come first, since they set the width on which row heights can depend.
    relayout();
    makeVisibleRows();
}

void LazyColumn::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Positions hold only once the first layout after showing has run.
    QTimer::singleShot(0, this, &LazyColumn::makeVisibleRows);
}

// Centres the column at its maximum width by the side margins of the content.
void LazyColumn::relayout()
{
    const int width = viewport()->width();
    if (width == lastViewportWidth_)
        return;
    lastViewportWidth_ = width;
    // A viewport of 1000 and a maximum of 700 leave 150 on each side. A column without a maximum
    // gives a negative number, hence the 0.
    const int side = std::max(0, (width - column_->maximumWidth()) / 2);
    widget()->layout()->setContentsMargins(side, 0, side, 0);
    emit viewportWidthChanged(width);
}

void LazyColumn::makeVisibleRows()
{
    if (!column_->isVisible()) {
        // Forgetting the rows here has them reported again once the column is shown.
        inView_.clear();
        return;
    }
    // Made rows may be shorter than their placeholders and bring further ones into view.
    for (bool madeAny = true; madeAny;) {
        // Another pass follows only if this one made a row, so the loop ends at the latest when no
        // placeholder is left.
        madeAny = false;
        flushLayouts();
        const int reach = viewport()->height();
        const int from = verticalScrollBar()->value() - reach;
        // At value 1000 with a height of 600, rows touching 400 to 2200 are made: the visible part
        // and one height on either side.
        const int to = verticalScrollBar()->value() + 2 * reach;
        for (const QString& key : keys_) {
            const Slot& slot = slots_[key];
            if (slot.made || !slot.widget)
                continue;
            const int top = slot.widget->mapTo(widget(), QPoint(0, 0)).y();
            // Keys run from top to bottom, so all later rows lie further down.
            if (top > to)
                break;
            if (top + slot.widget->height() >= from) {
                makeRow(key);
                madeAny = true;
            }
        }
    }
    noteRowsInView();
}

void LazyColumn::noteRowsInView()
{
    const int from = verticalScrollBar()->value();
    const int to = from + viewport()->height();
    QStringList arrived;
    for (const QString& key : keys_) {
        const Slot& slot = slots_[key];
        if (!slot.made || !slot.widget)
            continue;
        const int top = slot.widget->mapTo(widget(), QPoint(0, 0)).y();
        // A row that only touches an edge of the viewport is not in view.
        if (top < to && top + slot.widget->height() > from) {
            if (inView_.insert(key).second)
                arrived.append(key);
        } else {
            inView_.erase(key);
        }
    }
    // Emitted after the loop, so that a handler may change the keys without disturbing it.
    for (const QString& key : arrived)
        emit rowCameIntoView(key);
}

QWidget* LazyColumn::placeholder()
{
    auto* stand = new QWidget(column_);
    stand->setFixedHeight(estimatedRowHeight);
    // A child added to a visible parent stays hidden until shown, and the layout gives hidden
    // widgets no room.
    stand->show();
    return stand;
}

} // namespace keldra
