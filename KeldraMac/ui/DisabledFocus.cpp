#include "ui/DisabledFocus.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QWidget>

namespace keldra::disabled_focus {

QWidget* holder(const QWidget& disabled)
{
    for (QWidget* outer = disabled.parentWidget(); outer; outer = outer->isWindow() ? nullptr : outer->parentWidget()) {
        // The scroll area itself is outside its page, so it does not scroll to show itself.
        auto* scroll = qobject_cast<QAbstractScrollArea*>(outer);
        if (scroll && scroll->viewport()->isAncestorOf(&disabled))
            return scroll;
    }
    return disabled.parentWidget();
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Qt moves the focus on only from a control disabled itself; one inside a region disabled as a
    // whole loses it (nothing gets it), which needs nothing here.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* before, QWidget* now) {
        if (!before || !now || before->isEnabled() || !before->isVisible())
            return;
        QWidget* kept = holder(*before);
        if (!kept || kept == now || !kept->isEnabled())
            return;
        kept->setFocus(Qt::OtherFocusReason);
        // Qt tells assistive technology of the control it handed the focus to once this returns;
        // it is told again where the focus is.
        QMetaObject::invokeMethod(
            kept,
            [kept] {
                if (!kept->hasFocus())
                    return;
                QAccessibleEvent focused(kept, QAccessible::Focus);
                QAccessible::updateAccessibility(&focused);
            },
            Qt::QueuedConnection);
    });
}

} // namespace keldra::disabled_focus
