/*
 * Extends Qt's list of application children with the visible popups, numbered after the windows.
 * The popup list is gathered afresh on each call, so counts and indices hold only until a popup
 * opens or closes. install() registers the factory that makes this interface for the application
 * object.
 */
#include "ui/ApplicationAccessible.h"

#include "ui/AccessibilityHiding.h"

#include <QApplication>
#include <QWidget>

namespace keldra {

namespace {

// The popups on screen, in the order they opened.
QList<QAccessibleInterface*> openPopups()
{
    QList<QAccessibleInterface*> popups;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() != Qt::Popup || !window->isVisible())
            continue;
        if (QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(window))
            popups.append(popup);
    }
    return popups;
}

QAccessibleInterface* applicationFactory(const QString&, QObject* object)
{
    return object == qApp ? new ApplicationAccessible : nullptr;
}

} // namespace

void ApplicationAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(applicationFactory);
        // An interface made before the factory came is dropped, so that the next query makes ours.
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(qApp);
        // Ours is kept if it is already in the cache; only one of another type is dropped.
        if (made && !dynamic_cast<ApplicationAccessible*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        return true;
    }();
    Q_UNUSED(installed);
    accessibility::install();
}

int ApplicationAccessible::childCount() const
{
    return QAccessibleApplication::childCount() + int(openPopups().size());
}

QAccessibleInterface* ApplicationAccessible::child(int index) const
{
    const int windows = QAccessibleApplication::childCount();
    // With two windows, index 3 is the second popup listed; an index past the last popup gives
    // null.
    return index < windows ? QAccessibleApplication::child(index) : openPopups().value(index - windows);
}

int ApplicationAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const int window = QAccessibleApplication::indexOfChild(child);
    if (window >= 0)
        return window;
    // The reverse of child(): the second popup after two windows gives 2 + 1 = 3.
    const qsizetype popup = openPopups().indexOf(child);
    return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
}

} // namespace keldra
