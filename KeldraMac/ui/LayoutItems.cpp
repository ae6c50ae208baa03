#include "ui/LayoutItems.h"

#include <QLayout>
#include <QWidget>

namespace keldra {

void discardWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void discardLayoutItems(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        discardWidget(item->widget());
        delete item;
    }
}

} // namespace keldra
