#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace keldra::test {

// The first shown widget of a window that lies outside it or is squeezed below the height it needs
// (its height for its width, a label's or a button's size hint); empty when the window holds all.
// What a scroll area shows is left out: it may lie outside and scrolls into view.
inline QString squeezedInWindow(const QWidget& window)
{
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->isWindow())
            continue;
        bool scrolled = false;
        for (const QWidget* up = widget->parentWidget(); up && up != &window && !scrolled; up = up->parentWidget()) {
            const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
            scrolled = area && area->viewport() == up;
        }
        if (scrolled)
            continue;
        const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        const int needed = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width())
                           : qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget)
                               ? widget->sizeHint().height()
                               : widget->minimumSizeHint().height();
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                             : widget->objectName();
        if (!window.rect().contains(inWindow))
            return name + QStringLiteral(" lies outside the window");
        if (widget->height() < needed)
            return name + QStringLiteral(" is %1 high of the %2 it needs").arg(widget->height()).arg(needed);
    }
    return {};
}

} // namespace keldra::test
