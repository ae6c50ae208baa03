/*
 * Presents rows that a widget paints itself as items of an accessible list. The factory recognises
 * such a widget by its PaintedRows base and wraps it in the list interface, which hands out one
 * child per position and keeps them in children_. A child stores no text or geometry: it asks the
 * widget again on each call, so it follows repainted rows and turns invalid when its position no
 * longer exists.
 */
#include "ui/PaintedRowsAccessible.h"

#include "ui/AccessibilityHiding.h"

#include <QWidget>

namespace keldra {

namespace {

const PaintedRows* paintedRowsOf(const QWidget* widget)
{
    // PaintedRows is no QObject, so only a dynamic_cast can cross from the widget to it; null
    // means the widget has no painted rows.
    return dynamic_cast<const PaintedRows*>(widget);
}

// One painted row, by its position; it reads whatever row is painted there now.
class PaintedAccessibleRow : public AccessibleRow {
public:
    using AccessibleRow::AccessibleRow;

    bool isValid() const override
    {
        const PaintedRows* rows = widget() ? paintedRowsOf(widget()) : nullptr;
        // After a list shrinks to 4 rows, positions 0 to 3 stay valid and a child still held for
        // position 4 does not.
        return rows && index() < rows->paintedRowCount();
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return paintedRowsOf(widget())->paintedRowText(index());
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect row = paintedRowsOf(widget())->paintedRowRect(index());
        // Only the corner needs mapping: a row at (0, 40) in a widget at (100, 200) on the screen
        // starts at (100, 240).
        return {widget()->mapToGlobal(row.topLeft()), row.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // A row of a hidden widget, or one scrolled out of it, is not on screen.
        state.invisible = !isValid() || !widget()->isVisible()
            || !widget()->rect().intersects(paintedRowsOf(widget())->paintedRowRect(index()));
        // Nor is one scrolled out of a view the widget is in.
        state.offscreen = isValid() && accessibility::isScrolledOut(widget(), paintedRowsOf(widget())->paintedRowRect(index()));
        state.readOnly = true;
        return state;
    }
};

QAccessibleInterface* paintedRowsFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // The class name is ignored, as any widget class may paint rows; null lets Qt go on to other
    // factories.
    if (!widget || !paintedRowsOf(widget))
        return nullptr;
    return new PaintedRowsAccessible(widget);
}

} // namespace

PaintedRowsAccessible::PaintedRowsAccessible(QWidget* widget) : ScrollAwareAccessible(widget, QAccessible::List) {}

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
    // The factory has to be in place first, or the query after the deletion below would make the
    // plain interface again.
    install();
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    // An interface of the right kind is kept, so adopting a widget twice does no harm.
    if (made && !dynamic_cast<PaintedRowsAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

const PaintedRows* PaintedRowsAccessible::rows() const
{
    // The factory wraps only widgets for which this cast succeeds, and the methods here use the
    // result unchecked; anyone constructing the interface directly must keep to that.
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
    return children_.row(index, [this, index] { return new PaintedAccessibleRow(widget(), index); });
}

int PaintedRowsAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return AccessibleRow::indexIn(this, child);
}

QAccessibleInterface* PaintedRowsAccessible::childAt(int x, int y) const
{
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    if (childCount() == 0 || !widget()->rect().contains(local))
        return nullptr;
    // A point between rows gives -1, which child() turns into null.
    return child(rows()->paintedRowAt(local));
}

} // namespace keldra
