#include "ui/MenuPicker.h"

#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/ReadOnlyTextAccessible.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>

#include <utility>

namespace keldra {

namespace {

// The choice is also the picker's text: Qt's bridge passes no value of a combo box on, and
// screen readers read a combo box's text as its choice.
class MenuPickerAccessible : public QAccessibleWidget, public ReadOnlyTextAccessible {
public:
    explicit MenuPickerAccessible(MenuPicker* picker) : QAccessibleWidget(picker, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }
    QString plain() const override { return picker()->choice(); }
    using ReadOnlyTextAccessible::text;

    // The shown text is the value; the up-down mark is drawn, not read.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? picker()->choice() : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expanded = picker()->menu() && picker()->menu()->isVisible();
        state.offscreen = accessibility::isScrolledOut(picker());
        return state;
    }
    QStringList actionNames() const override { return QStringList{showMenuAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        // Queued: the menu runs its own loop, which would hold the caller's request until it closes.
        if (action == showMenuAction() && picker()->isEnabled())
            QMetaObject::invokeMethod(picker(), &QToolButton::showMenu, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }

private:
    MenuPicker* picker() const { return static_cast<MenuPicker*>(widget()); }
};

QAccessibleInterface* pickerFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String(MenuPicker::staticMetaObject.className()))
        return nullptr;
    return new MenuPickerAccessible(static_cast<MenuPicker*>(object));
}

} // namespace

MenuPicker::MenuPicker(QWidget* parent)
    : QToolButton(parent)
{
    [[maybe_unused]] static const bool described = [] {
        QAccessible::installFactory(pickerFactory);
        return true;
    }();
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void MenuPicker::setChoice(const QString& label, const QString& choice)
{
    setAccessibleName(label);
    const QString before = std::exchange(choice_, choice);
    showChoice();
    if (choice == before)
        return;
    QAccessibleTextUpdateEvent text(this, 0, before, choice);
    QAccessible::updateAccessibility(&text);
    QAccessibleValueChangeEvent value(this, choice);
    QAccessible::updateAccessibility(&value);
}

void MenuPicker::setMark(const QString& symbol, int pointSize, std::function<QColor()> colour)
{
    const bool first = mark_.isEmpty();
    mark_ = symbol;
    markSize_ = pointSize;
    markColour_ = std::move(colour);
    // Right to left puts the icon after the text; the text itself still reads left to right.
    setLayoutDirection(Qt::RightToLeft);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(pointSize, pointSize));
    if (first)
        connect(&Appearance::shared(), &Appearance::changed, this, &MenuPicker::paintMark);
    paintMark();
    showChoice();
}

void MenuPicker::showChoice()
{
    setText(mark_.isEmpty() ? choice_ + QStringLiteral("  \u2195") : choice_);
}

void MenuPicker::paintMark()
{
    setIcon(Symbols::icon(mark_, markSize_, markColour_()));
}

} // namespace keldra
