#include "ui/PaintedRowsAccessible.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace keldra {

namespace {

const PaintedRows* paintedRowsOf(const QWidget* widget)
{
    return dynamic_cast<const PaintedRows*>(widget);
}

// One painted row, by its position; it reads whatever row is painted there now.
class PaintedAccessibleRow : public QAccessibleInterface {
public:
    PaintedAccessibleRow(QWidget* widget, int position) : widget_(widget), position_(position) {}

    bool isValid() const override
    {
        const PaintedRows* rows = widget_ ? paintedRowsOf(widget_) : nullptr;
        return rows && position_ < rows->paintedRowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return paintedRowsOf(widget_)->paintedRowText(position_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect row = paintedRowsOf(widget_)->paintedRowRect(position_);
        return {widget_->mapToGlobal(row.topLeft()), row.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // A row of a hidden widget, or one scrolled out of it, is not on screen.
        state.invisible = !isValid() || !widget_->isVisible()
            || !widget_->rect().intersects(paintedRowsOf(widget_)->paintedRowRect(position_));
        state.readOnly = true;
        return state;
    }
    int position() const { return position_; }

private:
    QPointer<QWidget> widget_;
    int position_;
};

QAccessibleInterface* paintedRowsFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !paintedRowsOf(widget))
        return nullptr;
    return new PaintedRowsAccessible(widget);
}

} // namespace

PaintedRowsAccessible::PaintedRowsAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}

void PaintedRowsAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedRowsFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void PaintedRowsAccessible::adopt(QWidget& widget)
{
    install();
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    if (made && !dynamic_cast<PaintedRowsAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

const PaintedRows* PaintedRowsAccessible::rows() const
{
    return paintedRowsOf(widget());
}

int PaintedRowsAccessible::childCount() const
{
    return rows()->paintedRowCount();
}

QAccessibleInterface* PaintedRowsAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_.child(index, [this, index] { return new PaintedAccessibleRow(widget(), index); });
}

int PaintedRowsAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const PaintedAccessibleRow*>(child);
    return row && row->isValid() && row->parent() == this ? row->position() : -1;
}

QAccessibleInterface* PaintedRowsAccessible::childAt(int x, int y) const
{
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    if (childCount() == 0 || !widget()->rect().contains(local))
        return nullptr;
    return child(rows()->paintedRowAt(local));
}

} // namespace keldra
