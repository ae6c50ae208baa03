/*
 * Builds a fresh menu at each request, so it holds the actions the row has at that moment.
 */
#include "ui/RowMenu.h"

#include <QMenu>
#include <QWidget>

namespace keldra {

void showActionsAsContextMenu(QWidget& row)
{
    row.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&row, &QWidget::customContextMenuRequested, &row, [&row](const QPoint& at) {
        if (row.actions().isEmpty())
            return;
        auto* menu = new QMenu(row.window());
        // popup returns at once, so the menu has to delete itself when closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addActions(row.actions());
        QObject::connect(menu, &QMenu::triggered, menu, &QWidget::close);
        menu->popup(row.mapToGlobal(at));
    });
}

} // namespace keldra
