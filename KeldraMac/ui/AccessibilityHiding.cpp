#include "ui/AccessibilityHiding.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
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
    explicit HiddenWidgetAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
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
        if (!view->isVisible())
            return new HiddenWidgetAccessible(widget);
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
