#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace keldra::test {

// Opens the widget's context menu as a user does (the menu key) and chooses the item with this
// object name there, with Return, from inside the menu's own event loop; then returns.
inline void chooseFromContextMenu(QWidget& widget, const QString& item)
{
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        chooser.stop();
        for (QAction* action : menu->actions()) {
            if (action->objectName() == item)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start(10);
    const QPoint centre = widget.rect().center();
    QContextMenuEvent opening(QContextMenuEvent::Keyboard, centre, widget.mapToGlobal(centre));
    QApplication::sendEvent(&widget, &opening);
}

} // namespace keldra::test
