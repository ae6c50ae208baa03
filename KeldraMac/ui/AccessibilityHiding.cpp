#include "ui/AccessibilityHiding.h"

#include "ui/AccessibleRow.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QTableView>
#include <QWidget>

namespace keldra::accessibility {

namespace {

// The factory asks for every widget that assistive technology meets, so the marks are looked up by
// address rather than as properties, which Qt looks up by name through the whole class chain.
// Each mark holds the connection that drops it when its widget goes.
QHash<const QObject*, QMetaObject::Connection>& hiddenWidgets()
{
    static QHash<const QObject*, QMetaObject::Connection> widgets;
    return widgets;
}

// What assistive technology sees of a hidden widget: an invisible element with nothing inside.
class HiddenWidgetAccessible : public QAccessibleWidget {
public:
    explicit HiddenWidgetAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client)
        : QAccessibleWidget(widget, role)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// Where a hidden view's rows stand among its children: as Qt's own interface for the view counts
// them, a header row and column first in a table, so that the child indices Qt's selection and
// focus events carry (sent whether the view shows or not) name a row here too. Trees count only
// their expanded rows in Qt's interface; no view of ours is a tree.
struct HiddenItemGrid {
    const QAbstractItemModel* model = nullptr;
    QModelIndex root;
    int headers = 0;
    int rows = 0;
    int columns = 0;

    explicit HiddenItemGrid(const QAbstractItemView& view)
        : model(view.model())
        , root(view.rootIndex())
        , headers(qobject_cast<const QTableView*>(&view) ? 1 : 0)
    {
        if (!model)
            return;
        rows = model->rowCount(root) + headers;
        columns = model->columnCount(root) + headers;
    }

    int count() const { return rows * columns; }
    // The model's item at a child index; invalid for a header.
    QModelIndex item(int index) const
    {
        if (!model || columns == 0)
            return {};
        return model->index(index / columns - headers, index % columns - headers, root);
    }
};

// One row of a hidden view: there to be named by the view's events, never on screen.
class HiddenItemRow : public AccessibleRow {
public:
    using AccessibleRow::AccessibleRow;

    bool isValid() const override { return view() && index() < HiddenItemGrid(*view()).count(); }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        const QModelIndex item = HiddenItemGrid(*view()).item(index());
        const QString spoken = item.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? item.data(Qt::DisplayRole).toString() : spoken;
    }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override
    {
        return qobject_cast<QTableView*>(widget()) ? QAccessible::Cell : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        state.readOnly = true;
        return state;
    }

private:
    QAbstractItemView* view() const { return qobject_cast<QAbstractItemView*>(widget()); }
};

// A hidden item view keeps its rows, all read as not on screen.
class HiddenItemViewAccessible : public HiddenWidgetAccessible {
public:
    explicit HiddenItemViewAccessible(QAbstractItemView* view)
        : HiddenWidgetAccessible(view, qobject_cast<QTableView*>(view) ? QAccessible::Table : QAccessible::List)
    {
    }

    int childCount() const override { return HiddenItemGrid(*view()).count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return rows_.row(index, [this, index] { return new HiddenItemRow(view(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return AccessibleRow::indexIn(this, child); }

private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    mutable AccessibleRowIds rows_;
};

// Drops an item view's interface, with its rows', whenever the view shows or hides, so that the
// next query asks the factory again. Only views that assistive technology asked for are followed.
class ItemViewVisibility : public QObject {
public:
    static ItemViewVisibility& shared()
    {
        static ItemViewVisibility follower;
        return follower;
    }

    // Qt keeps one entry per filter, however often it is installed.
    void follow(QAbstractItemView& view) { view.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
        return false;
    }
};

QAccessibleInterface* hiddenFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        ItemViewVisibility::shared().follow(*view);
        return !view->isVisible() || isHidden(view) ? new HiddenItemViewAccessible(view) : nullptr;
    }
    return isHidden(widget) ? new HiddenWidgetAccessible(widget) : nullptr;
}

// Drops the cached interfaces of the subtree so that the next query goes through the factory again.
// Qt makes a widget's interface as it shows, whether assistive technology runs or not, and as a
// label is given its text; a subtree that has not shown has none below its top unless something asked.
void forgetInterfaces(QWidget* widget)
{
    QList<QWidget*> widgets;
    if (QAccessible::isActive() || widget->isVisible())
        widgets = widget->findChildren<QWidget*>();
    widgets.prepend(widget);
    for (QWidget* each : widgets) {
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(each))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(hiddenFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setHidden(QWidget* widget, bool hidden)
{
    install();
    auto& marked = hiddenWidgets();
    if (marked.contains(widget) == hidden)
        return;
    if (hidden)
        marked.insert(widget, QObject::connect(widget, &QObject::destroyed, [widget] { hiddenWidgets().remove(widget); }));
    else
        QObject::disconnect(marked.take(widget));
    forgetInterfaces(widget);
    QAccessibleEvent event(widget, hidden ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

bool isHidden(const QWidget* widget)
{
    const auto& marked = hiddenWidgets();
    if (marked.isEmpty())
        return false;
    for (const QWidget* each = widget; each; each = each->parentWidget()) {
        if (marked.contains(each))
            return true;
    }
    return false;
}

namespace {

bool outsideViewportsAbove(const QWidget* widget, const QRect& part)
{
    for (const QWidget* each = widget->parentWidget(); each && !each->isWindow(); each = each->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(each->parentWidget());
        if (!area || area->viewport() != each)
            continue;
        if (!QRect(widget->mapTo(each, part.topLeft()), part.size()).intersects(each->rect()))
            return true;
    }
    return false;
}

} // namespace

bool isScrolledOut(const QWidget* widget)
{
    return outsideViewportsAbove(widget, widget->rect());
}

bool isScrolledOut(const QWidget* widget, const QRect& part)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
    return (area && !part.intersects(area->viewport()->geometry())) || outsideViewportsAbove(widget, part);
}

} // namespace keldra::accessibility
