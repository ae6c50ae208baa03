#include "ui/WidgetRetirement.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace keldra::WidgetRetirement {

void retire(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    // Out of the tree now, so that the screen's children are only its new ones.
    widget->setParent(nullptr);
    widget->deleteLater();
}

void retireItems(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QLayout* nested = item->layout())
            retireItems(*nested);
        retire(item->widget());
        delete item;
    }
}

void replaceContent(QScrollArea& scroll, QWidget* content)
{
    QWidget* old = scroll.takeWidget();
    scroll.setWidget(content);
    retire(old);
}

} // namespace keldra::WidgetRetirement
