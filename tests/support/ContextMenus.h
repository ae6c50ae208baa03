#pragma once

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace keldra::test {

// How an item of an open menu is chosen: with the keys, or pressed by assistive technology, which
// runs the item while the menu stays open.
enum class MenuChoice { keys, assistiveTechnology };

// Opens the widget's context menu as a user does (the menu key) and chooses the item with this
// object name there, also when the menu runs an event loop of its own; then returns.
inline void chooseFromContextMenu(QWidget& widget, const QString& item, MenuChoice how = MenuChoice::keys)
{
    QTimer chooser;
    QEventLoop waiting;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        chooser.stop();
        waiting.quit();
        const QList<QAction*> actions = menu->actions();
        for (qsizetype index = 0; index < actions.size(); ++index) {
            if (actions[index]->objectName() != item)
                continue;
            if (how == MenuChoice::assistiveTechnology) {
                QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(menu)->child(int(index));
                entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                return;
            }
            menu->setActiveAction(actions[index]);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start(10);
    const QPoint centre = widget.rect().center();
    QContextMenuEvent opening(QContextMenuEvent::Keyboard, centre, widget.mapToGlobal(centre));
    QApplication::sendEvent(&widget, &opening);
    // A menu that opens without blocking is chosen from here; one that blocks was chosen already.
    if (chooser.isActive()) {
        QTimer::singleShot(10000, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
}

} // namespace keldra::test
