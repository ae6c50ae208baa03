/*
 * Keeps a set of marked widgets and answers for them, through an accessibility factory, with an
 * interface whose role is heading. Marking a widget also drops an interface cached under another
 * role, so that the next query reaches the factory. A mark goes when its widget is destroyed;
 * otherwise a later widget at the same address would read as a heading.
 */
#include "ui/AccessibleHeading.h"

#include "ui/AccessibilityHiding.h"
#include "ui/ScrollAwareAccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>

namespace keldra::accessibility {

namespace {

// Looked up by address, as the hidden marks are: the factory is asked for every widget.
QHash<const QObject*, QMetaObject::Connection>& headings()
{
    static QHash<const QObject*, QMetaObject::Connection> widgets;
    return widgets;
}

class HeadingAccessible : public ScrollAwareAccessible {
public:
    explicit HeadingAccessible(QWidget* widget)
        : ScrollAwareAccessible(widget, QAccessible::Heading)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        // The base text for a plain widget does not include what a label displays, so an unnamed
        // label falls back on that.
        if (kind == QAccessible::Name && text.isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                text = label->text();
        }
        return text;
    }
};

QAccessibleInterface* headingFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Null passes the widget on to the other factories, which lets a hidden heading be read as
    // hidden.
    if (!widget || !headings().contains(widget) || isHidden(widget))
        return nullptr;
    return new HeadingAccessible(widget);
}

} // namespace

void markHeading(QWidget* widget)
{
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    auto& marked = headings();
    if (marked.contains(widget))
        return;
    marked.insert(widget, QObject::connect(widget, &QObject::destroyed, [widget] { headings().remove(widget); }));
    // An interface Qt made before the mark would keep the old role.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget); iface && iface->role() != QAccessible::Heading)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

bool isHeading(const QWidget* widget)
{
    return headings().contains(widget);
}

} // namespace keldra::accessibility
