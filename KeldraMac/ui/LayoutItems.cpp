#include "ui/LayoutItems.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace keldra {

namespace {

// Hiding the focused widget would pass the focus along the chain: through its siblings, which are
// often going too, each pass scrolling the area around them and running its owner's handlers while
// the owner is midway through a rebuild. The focus stays with the parent that keeps the new content.
void keepFocusOutOf(QWidget& going)
{
    if (!going.isAncestorOf(QApplication::focusWidget()))
        return;
    if (QWidget* parent = going.parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
    else
        QApplication::focusWidget()->clearFocus();
}

} // namespace

void discardWidget(QWidget* widget)
{
    if (!widget)
        return;
    keepFocusOutOf(*widget);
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
