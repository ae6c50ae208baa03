#include "ui/AccessibleHeading.h"

#include "ui/AccessibilityHiding.h"

#include <QAccessibleWidget>
#include <QSet>
#include <QWidget>

namespace keldra::accessibility {

namespace {

QSet<QString>& headingClasses()
{
    static QSet<QString> classes;
    return classes;
}

QAccessibleInterface* headingFactory(const QString& className, QObject* object)
{
    if (!headingClasses().contains(className))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || isHidden(widget))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Heading);
}

} // namespace

void readAsHeading(const QMetaObject& type)
{
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
    headingClasses().insert(QString::fromLatin1(type.className()));
}

} // namespace keldra::accessibility
