#include "ui/LayoutItems.h"

#include <QLayout>
#include <QScrollArea>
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
        if (QLayout* nested = item->layout())
            discardLayoutItems(*nested);
        discardWidget(item->widget());
        delete item;
    }
}

void replaceScrollWidget(QScrollArea& scroll, QWidget* content)
{
    QWidget* old = scroll.takeWidget();
    scroll.setWidget(content);
    discardWidget(old);
}

} // namespace keldra
