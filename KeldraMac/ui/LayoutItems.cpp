#include "ui/LayoutItems.h"

#include <QLayout>
#include <QWidget>

namespace keldra {

void discardLayoutItems(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace keldra
