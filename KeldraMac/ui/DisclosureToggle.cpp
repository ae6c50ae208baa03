/*
 * Keeps the open flag, the arrow and the content's visibility in step through setOpen(), which
 * clicks and outside callers share; the content is used unchecked, so it must not be null.
 */
#include "ui/DisclosureToggle.h"

#include "ui/ButtonAccessible.h"
#include "ui/Labels.h"

#include <QAccessible>

namespace keldra {

DisclosureToggle::DisclosureToggle(const QString& title, const QFont& font, QWidget* content, QWidget* parent)
    : QToolButton(parent)
    , content_(content)
{
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    setText(Labels::menuText(title));
    setAccessibleName(title);
    setFont(font);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setArrowType(Qt::RightArrow);
    setAutoRaise(true);
    content_->hide();
    connect(this, &QToolButton::clicked, this, [this] { setOpen(!open_); });
}

void DisclosureToggle::setOpen(bool open)
{
    // Keeps an unchanged state from being announced.
    if (open == open_)
        return;
    open_ = open;
    setArrowType(open_ ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(open_);
    QAccessible::State changed;
    // The bits name which states changed, not their new values, so both are set for opening and
    // closing alike.
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace keldra
