/*
 * Draws an auto-raised tool button as a form picker and describes it to assistive technology as a
 * combo box. setChoice() feeds both sides: the button text, which sizeHint() measures and
 * paintEvent() draws, and choice_, which the accessible interface returns. The first picker
 * registers the factory through which Qt builds that interface on demand. sizeHint() and
 * paintEvent() add up the same padding, spacing, symbol and mark sizes, so a change to one needs
 * the same change in the other.
 */
#include "ui/MenuPicker.h"

#include "ui/Palette.h"
#include "ui/ReadOnlyTextAccessible.h"
#include "ui/ScrollAwareAccessible.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontInfo>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>
#include <utility>

namespace keldra {

namespace {

constexpr int pickerPadding = 4;
constexpr int pickerSpacing = 4;
constexpr int upDownSide = 9;

// A choice's symbol is as tall as the font's point size.
int symbolSide(const QFont& font)
{
    // QFontInfo reports the point size of the font really in use, even for a font set in pixels,
    // where QFont itself would answer -1. The floor of 1 keeps the side usable for a pixmap.
    return std::max(1, qRound(QFontInfo(font).pointSizeF()));
}

// The choice is also the picker's text: Qt's bridge passes no value of a combo box on, and
// screen readers read a combo box's text as its choice.
class MenuPickerAccessible : public ScrollAwareAccessible, public ReadOnlyTextAccessible {
public:
    explicit MenuPickerAccessible(MenuPicker* picker) : ScrollAwareAccessible(picker, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: the text interface is a second base
        // with its own address inside the object, and a bare `this` would point at the wrong one.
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
        // The other kinds, the name among them, come from the widget, where setChoice() has put
        // the label.
        return kind == QAccessible::Value ? picker()->choice() : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = ScrollAwareAccessible::state();
        state.hasPopup = true;
        // A picker has no menu until one is set, so the pointer is tested before its visibility.
        state.expanded = picker()->menu() && picker()->menu()->isVisible();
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
    // Qt asks with the object's own class name first and then with those of its base classes, so a
    // subclass of the picker still matches here and the cast below holds for it.
    if (className != QLatin1String(MenuPicker::staticMetaObject.className()))
        return nullptr;
    return new MenuPickerAccessible(static_cast<MenuPicker*>(object));
}

} // namespace

MenuPicker::MenuPicker(QWidget* parent)
    : QToolButton(parent)
{
    // The initialiser of a function's static runs once, with the first picker; later ones skip it.
    [[maybe_unused]] static const bool described = [] {
        QAccessible::installFactory(pickerFactory);
        return true;
    }();
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The function is kept, not the colour it returns now, so each paint asks again.
    markColour_ = &Palette::tertiaryLabel;
}

void MenuPicker::setChoice(const QString& label, const QString& choice)
{
    setAccessibleName(label);
    setText(choice);
    updateGeometry();
    update();
    // The label can change while the choice stays, so the steps above run either way; an equal
    // choice raises no events.
    if (choice == choice_)
        return;
    // choice_ takes the new value before the event goes out, so a client that reads back at once
    // gets the new text. Going from "Design" to "Type" reports "Design" removed and "Type"
    // inserted at position 0.
    QAccessibleTextUpdateEvent text(this, 0, std::exchange(choice_, choice), choice);
    QAccessible::updateAccessibility(&text);
    QAccessibleValueChangeEvent value(this, choice);
    QAccessible::updateAccessibility(&value);
}

void MenuPicker::setChoiceSymbol(const QString& name, const QColor& tint)
{
    symbol_ = Symbol{name, tint};
    updateGeometry();
    update();
}

void MenuPicker::setMarkColour(std::function<QColor()> colour)
{
    // paintEvent() and markColour() call it unchecked, so it must not be empty, and whatever it
    // captures must live as long as the picker uses it.
    markColour_ = std::move(colour);
    update();
}

QSize MenuPicker::sizeHint() const
{
    // Polishing can change the font, so it has to come before measuring.
    ensurePolished();
    const QFontMetrics metrics(font());
    // A text 40 wide gives 8 + 40 + 4 + 9 = 61; a symbol of side 13 adds 13 + 4, making 78.
    int width = 2 * pickerPadding + metrics.horizontalAdvance(text()) + pickerSpacing + upDownSide;
    int height = metrics.height();
    if (symbol_) {
        width += symbolSide(font()) + pickerSpacing;
        height = std::max(height, symbolSide(font()));
    }
    return {width, height + 2 * pickerPadding};
}

QSize MenuPicker::minimumSizeHint() const
{
    // paintEvent() does not elide, so a layout must not go below the full size.
    return sizeHint();
}

// The choice's symbol, its text and the up-down mark, on the tool button's own hover and press face
// without its menu arrow.
void MenuPicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // With no text or icon the style draws the face alone; text() itself is untouched and drawn
    // further down.
    option.text.clear();
    option.icon = QIcon();
    option.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const qreal ratio = devicePixelRatioF();
    const QRect area = rect().adjusted(pickerPadding, 0, -pickerPadding, 0);
    int x = area.left();
    if (symbol_) {
        const int side = symbolSide(font());
        const QPixmap glyph = Symbols::pixmap(symbol_->name, side, symbol_->tint, ratio);
        painter.drawPixmap(QPoint(x, area.center().y() - side / 2), glyph);
        x += side + pickerSpacing;
    }
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    // The group follows the enabled state only, so the text does not change colour when the window
    // turns inactive.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(QRect(x, area.top(), textWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // The mark follows the text instead of sticking to the right edge, so spare width stays empty
    // behind it.
    x += textWidth + pickerSpacing;
    const QPixmap upDown = Symbols::pixmap(QStringLiteral("chevron.up.chevron.down"), upDownSide, markColour_(), ratio);
    painter.drawPixmap(QPoint(x, area.center().y() - upDownSide / 2), upDown);
}

} // namespace keldra
