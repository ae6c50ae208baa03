#pragma once

#include "ui/AccessibilityHiding.h"

#include <QAccessibleWidget>

namespace keldra {

// An interface of ours for a widget: offscreen while the widget lies scrolled out of view, which
// Qt's own state cannot tell.
class ScrollAwareAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.offscreen = state.offscreen || accessibility::isScrolledOut(widget());
        return state;
    }
};

} // namespace keldra
