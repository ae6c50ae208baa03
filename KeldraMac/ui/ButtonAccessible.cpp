#include "ui/ButtonAccessible.h"

#include "ui/PlainButton.h"

#include <QAbstractButton>
#include <QHash>

namespace keldra {

namespace {

// What a part of a face shows, as assistive technology reads it: its name, else its parts' names.
QString shownText(QAccessibleInterface* part)
{
    if (!part)
        return {};
    const QString name = part->text(QAccessible::Name);
    if (!name.isEmpty())
        return name;
    QStringList parts;
    for (int index = 0; index < part->childCount(); ++index) {
        const QString text = shownText(part->child(index));
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QLatin1Char(' '));
}

QHash<QString, QAccessible::Role>& describedClasses()
{
    static QHash<QString, QAccessible::Role> classes;
    return classes;
}

// Marks a button described on its own, whatever its class.
constexpr char describedButton[] = "describedAsButton";

QAccessibleInterface* buttonFactory(const QString& className, QObject* object)
{
    const auto described = describedClasses().constFind(className);
    if (described != describedClasses().constEnd())
        return new ButtonAccessible(static_cast<QAbstractButton*>(object), *described);
    if (!object->property(describedButton).toBool())
        return nullptr;
    return new ButtonAccessible(static_cast<QAbstractButton*>(object));
}

void installButtonFactory()
{
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(buttonFactory);
        return true;
    }();
}

} // namespace

ButtonAccessible::ButtonAccessible(QAbstractButton* button, QAccessible::Role role)
    : ScrollAwareAccessible(button, role)
{
}

void ButtonAccessible::describe(const QMetaObject& buttonClass, QAccessible::Role role)
{
    installButtonFactory();
    describedClasses().insert(QString::fromLatin1(buttonClass.className()), role);
}

void ButtonAccessible::describe(QAbstractButton& button)
{
    installButtonFactory();
    button.setProperty(describedButton, true);
    // A button already read the way Qt reads any (its constructor named it) is read afresh.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&button);
    if (read && !dynamic_cast<ButtonAccessible*>(read))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(read));
}

QAbstractButton* ButtonAccessible::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

QString ButtonAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return button()->property("value").toString();
    if (kind == QAccessible::Description)
        return descriptionWithValue();
    const QString text = QAccessibleWidget::text(kind);
    if (kind != QAccessible::Name || !text.isEmpty())
        return text;
    if (!button()->text().isEmpty())
        return button()->text();
    const auto* plain = qobject_cast<const PlainButton*>(button());
    return plain ? shownText(QAccessible::queryAccessibleInterface(plain->content())) : QString();
}

// A value that only says a state the bridge carries: "expanded" or "collapsed", "Selected".
bool ButtonAccessible::valueRepeatsState(const QString& value) const
{
    const QVariant open = button()->property("open");
    if (open.isValid() && value == (open.toBool() ? QLatin1String("expanded") : QLatin1String("collapsed")))
        return true;
    return button()->property("selected").toBool() && value == QLatin1String("Selected");
}

// Qt's AT-SPI bridge sends a value only as a number and never a text one: screen readers there hear
// the value first in the description, then the hint. A value the states already say (expanded,
// selected) is not repeated.
QString ButtonAccessible::descriptionWithValue() const
{
    const QString value = text(QAccessible::Value);
    const QString hint = QAccessibleWidget::text(QAccessible::Description);
    if (value.isEmpty() || valueRepeatsState(value) || hint.startsWith(value))
        return hint;
    if (hint.isEmpty())
        return value;
    return value + (value.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + hint;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state = ScrollAwareAccessible::state();
    state.pressed = button()->isDown();
    state.checkable = button()->isCheckable();
    state.checked = button()->isChecked();
    state.selected = button()->property("selected").toBool() || (role() == QAccessible::PageTab && button()->isChecked());
    const QVariant open = button()->property("open");
    if (open.isValid()) {
        state.expandable = true;
        state.expanded = open.toBool();
        state.collapsed = !open.toBool();
    }
    return state;
}

QStringList ButtonAccessible::actionNames() const
{
    QStringList names{pressAction()};
    if (button()->isCheckable())
        names.append(toggleAction());
    return names + QAccessibleWidget::actionNames();
}

void ButtonAccessible::doAction(const QString& action)
{
    if (action == pressAction() && button()->isEnabled())
        button()->click();
    else if (action == toggleAction() && button()->isEnabled() && button()->isCheckable())
        button()->toggle();
    else
        QAccessibleWidget::doAction(action);
}

} // namespace keldra
