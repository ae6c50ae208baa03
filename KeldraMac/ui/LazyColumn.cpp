#include "ui/LazyColumn.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>

namespace keldra {

LazyColumn::LazyColumn(Delegate delegate, QWidget* parent) : QWidget(parent), delegate_(std::move(delegate))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LazyColumn::setKeys(const QStringList& keys)
{
    const QSet<QString> kept(keys.cbegin(), keys.cend());
    for (const QString& key : builtKeys())
        if (!kept.contains(key))
            release(key);
    for (auto it = heights_.begin(); it != heights_.end();)
        it = kept.contains(it.key()) ? std::next(it) : heights_.erase(it);
    keys_ = keys;
    if (delegate_.update)
        for (const QString& key : keys_)
            if (QWidget* built = built_.value(key))
                delegate_.update(built, key);
    layOutNow();
}

void LazyColumn::setHeader(QWidget* header)
{
    delete header_;
    header_ = header;
    if (header_) {
        header_->setParent(this);
        header_->show();
    }
    layOutNow();
}

void LazyColumn::setSpacing(int spacing)
{
    spacing_ = spacing;
    scheduleLayout();
}

void LazyColumn::setOverscan(int overscan)
{
    overscan_ = overscan;
    scheduleLayout();
}

QWidget* LazyColumn::row(const QString& key) const
{
    return built_.value(key);
}

QStringList LazyColumn::builtKeys() const
{
    QStringList keys;
    for (const QString& key : keys_)
        if (built_.contains(key))
            keys << key;
    return keys;
}

QSize LazyColumn::sizeHint() const
{
    const int width = header_ ? header_->sizeHint().width() : 0;
    return {width + contentsMargins().left() + contentsMargins().right(), totalHeight_};
}

QSize LazyColumn::minimumSizeHint() const
{
    return {0, totalHeight_};
}

bool LazyColumn::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A row's size hint changed (a fold opened, text arrived): measure again.
        scheduleLayout();
        break;
    case QEvent::ParentChange:
    case QEvent::Show:
        followScrollArea();
        scheduleLayout();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_ && event->type() == QEvent::Resize)
        scheduleLayout();
    return QWidget::eventFilter(watched, event);
}

void LazyColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutNow();
}

void LazyColumn::scheduleLayout()
{
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        if (pending_)
            layOutNow();
    }, Qt::QueuedConnection);
}

void LazyColumn::followScrollArea()
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* above = parentWidget(); above && !area; above = above->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(above);
    QWidget* viewport = area ? area->viewport() : nullptr;
    if (viewport == viewport_)
        return;
    if (viewport_)
        viewport_->removeEventFilter(this);
    viewport_ = viewport;
    if (!area)
        return;
    viewport->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyColumn::layOutNow, Qt::UniqueConnection);
}

std::optional<QRect> LazyColumn::visibleBand() const
{
    if (!viewport_ || !viewport_->isAncestorOf(this))
        return std::nullopt;
    const QRect visible(mapFrom(viewport_, QPoint(0, 0)), viewport_->size());
    return visible.adjusted(0, -overscan_, 0, overscan_);
}

int LazyColumn::place(QWidget& widget, int y, int width)
{
    const int wanted = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    const int height = qBound(widget.minimumHeight(), wanted, widget.maximumHeight());
    widget.setGeometry(contentsMargins().left(), y, width, height);
    return height;
}

QWidget* LazyColumn::build(const QString& key)
{
    QWidget* made = delegate_.make(key, this);
    built_.insert(key, made);
    made->show();
    return made;
}

void LazyColumn::release(const QString& key)
{
    QWidget* gone = built_.take(key);
    placed_.remove(key);
    if (!gone)
        return;
    // It may be inside one of its own event handlers: let the event loop delete it.
    gone->hide();
    gone->deleteLater();
    emit rowRemoved(key);
}

bool LazyColumn::holdsFocus(const QWidget& row) const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == &row || row.isAncestorOf(focus));
}

void LazyColumn::layOutNow()
{
    pending_ = false;
    const QMargins margins = contentsMargins();
    const int width = qMax(0, this->width() - margins.left() - margins.right());
    const std::optional<QRect> band = visibleBand();
    int y = margins.top();
    if (header_)
        y += place(*header_, y, width) + spacing_;
    for (const QString& key : std::as_const(keys_)) {
        QWidget* built = built_.value(key);
        const int guess = heights_.value(key, estimatedHeight);
        const bool near = !band || (y < band->bottom() && y + guess > band->top()) || (built && holdsFocus(*built));
        if (!near) {
            release(key);
            y += guess + spacing_;
            continue;
        }
        QWidget* shown = built ? built : build(key);
        const int height = place(*shown, y, width);
        heights_.insert(key, height);
        const QRect frame = shown->geometry();
        if (placed_.value(key) != frame) {
            placed_.insert(key, frame);
            emit rowPlaced(key, frame);
        }
        y += height + spacing_;
    }
    if (header_ || !keys_.isEmpty())
        y -= spacing_;
    const int total = y + margins.bottom();
    if (total != totalHeight_) {
        totalHeight_ = total;
        updateGeometry();
    }
}

} // namespace keldra
