#include "ui/LayoutItems.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace keldra {

namespace {

// Hiding the focused widget would pass the focus along the chain: through its siblings, which are
// often going too, each pass scrolling the area around them and running its owner's handlers while
// the owner is midway through a rebuild. The focus stays with a widget that keeps the new content.
void keepFocusOutOf(QWidget& going, QWidget* keeper)
{
    if (!going.isAncestorOf(QApplication::focusWidget()))
        return;
    if (keeper)
        keeper->setFocus(Qt::OtherFocusReason);
    else
        QApplication::focusWidget()->clearFocus();
}

} // namespace

void discardWidget(QWidget* widget)
{
    if (!widget)
        return;
    keepFocusOutOf(*widget, widget->parentWidget());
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

QWidget* setWidgetAside(QWidget& widget, QWidget& holder)
{
    QWidget* focused = widget.isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    keepFocusOutOf(widget, &holder);
    widget.hide();
    widget.setParent(&holder);
    return focused;
}

void restoreFocus(QWidget* focused)
{
    if (focused && focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
}

void replaceScrollWidget(QScrollArea& scroll, QWidget* content)
{
    // Taking the old content out hides it: the focus waits on the area rather than running on.
    if (QWidget* shown = scroll.widget())
        keepFocusOutOf(*shown, &scroll);
    QWidget* old = scroll.takeWidget();
    scroll.setWidget(content);
    discardWidget(old);
}

} // namespace keldra
