#include "ui/AccessibilityHiding.h"

#include "ui/AccessibleChildIds.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <QWindow>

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
class HiddenItemRow : public QAccessibleInterface {
public:
    HiddenItemRow(QAbstractItemView* view, int index) : view_(view), index_(index) {}

    bool isValid() const override { return view_ && index_ < HiddenItemGrid(*view_).count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        const QModelIndex item = HiddenItemGrid(*view_).item(index_);
        const QString spoken = item.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? item.data(Qt::DisplayRole).toString() : spoken;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override
    {
        return view_ && qobject_cast<QTableView*>(view_.data()) ? QAccessible::Cell : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        state.readOnly = true;
        return state;
    }
    int index() const { return index_; }

private:
    QPointer<QAbstractItemView> view_;
    int index_;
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
        return rows_.child(index, [this, index] { return new HiddenItemRow(view(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const HiddenItemRow*>(child);
        return row && row->isValid() && row->parent() == this ? row->index() : -1;
    }

private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    mutable AccessibleChildIds rows_;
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
void forgetInterfaces(QWidget* widget)
{
    if (!QAccessible::isActive())
        return;
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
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

} // namespace keldra::accessibility
