/*
 * Builds small widgets whose colours keep up with the appearance. Each function takes a Role, a
 * pointer to a palette accessor, instead of a finished QColor, since a stored colour would stay as
 * it was when the appearance changes. The common pattern is a closure that asks the role and
 * applies the colour, run once at once and then connected to Appearance::changed. The widget
 * itself is the context object of that connection, so Qt drops it when the widget is destroyed and
 * the captured pointer is not used afterwards. A role is called straight away and must not be
 * null.
 */
#include "ui/PaletteWidgets.h"

#include "ui/Appearance.h"
#include "ui/EqualDigits.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace keldra::PaletteWidgets {

QLabel* symbol(const QString& name, int pointSize, Role colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(pointSize, pointSize);
    // The symbol is drawn into a pixmap with its colour baked in, so a new appearance needs a new
    // pixmap. The device pixel ratio is read again at each drawing.
    const auto paint = [label, name, pointSize, colour] {
        label->setPixmap(Symbols::pixmap(name, pointSize, colour(), label->devicePixelRatioF()));
    };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, label, paint);
    return label;
}

QLabel* text(const QString& objectName, const QFont& font, Role colour, QWidget* parent)
{
    QLabel* label = Labels::plainText(objectName, font, parent);
    followTextColour(*label, colour);
    return label;
}

QLabel* equalDigits(const QString& objectName, const QFont& font, Role colour, QWidget* parent)
{
    auto* label = new EqualDigitsLabel(objectName, font, parent);
    followTextColour(*label, colour);
    return label;
}

QLabel* paragraph(const QString& objectName, const QString& text, const QFont& font, Role colour, QWidget* parent)
{
    // Qualified because the parameter `text` hides the function of that name.
    QLabel* label = PaletteWidgets::text(objectName, font, colour, parent);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

QPushButton* link(const QString& objectName, const QString& title, const QFont& font, Role colour, QWidget* parent)
{
    QPushButton* button = Labels::plainButton(objectName, title, font, parent);
    button->setFlat(true);
    // HexArgb keeps the alpha: black at alpha 128 is written as #80000000, where the default form
    // would drop it. Each run replaces the button's whole style sheet, so rules set on it
    // elsewhere last only until the next change.
    const auto paint = [button, colour] {
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1 }")
                                  .arg(colour().name(QColor::HexArgb)));
    };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, button, paint);
    return button;
}

void followTextColour(QWidget& widget, Role colour)
{
    // The closure needs a pointer: capturing the reference by value would try to copy the widget,
    // which Qt forbids.
    QWidget* target = &widget;
    const auto paint = [target, colour] { Labels::setTextColor(*target, colour()); };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, target, paint);
}

void followBackground(QWidget& widget, Role colour)
{
    // Without this a child widget does not fill itself with its Window colour, and the palette
    // change below would not show.
    widget.setAutoFillBackground(true);
    QWidget* target = &widget;
    const auto paint = [target, colour] {
        // Starts from the widget's present palette so that its other colours survive.
        QPalette palette = target->palette();
        palette.setColor(QPalette::Window, colour());
        target->setPalette(palette);
    };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, target, paint);
}

void followStyleSheet(QWidget& widget, std::function<QString()> sheet)
{
    QWidget* target = &widget;
    // The connection keeps its own copy of `sheet`, so whatever that function refers to must live
    // as long as the widget.
    const auto paint = [target, sheet = std::move(sheet)] { target->setStyleSheet(sheet()); };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, target, paint);
}

ProgressSpinner* spinner(Role colour, int side, QWidget* parent)
{
    // The constructor takes the first colour, so only later changes need the connection.
    auto* spinner = new ProgressSpinner(colour(), parent, side);
    QObject::connect(&Appearance::shared(), &Appearance::changed, spinner, [spinner, colour] { spinner->setTint(colour()); });
    return spinner;
}

QWidget* divider(Role colour, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    followBackground(*line, colour);
    return line;
}

QWidget* verticalDivider(Role colour, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedWidth(1);
    followBackground(*line, colour);
    return line;
}

QPushButton* textButton(const QString& objectName, const QString& title, const QFont& font, Role colour, QWidget* parent)
{
    QPushButton* button = Labels::plainButton(objectName, title, font, parent);
    button->setAccessibleName(title);
    drawAsText(*button, colour);
    return button;
}

void drawAsText(QPushButton& target, Role colour)
{
    QPushButton* button = &target;
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    const auto paint = [button, colour] {
        // The order matters. Setting ButtonText without a group covers all groups, the disabled
        // one included, so the disabled colour has to come second or it would be overwritten.
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, colour());
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::faintInk());
        button->setPalette(palette);
    };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, button, paint);
    // Names no text colour, which leaves that to the palette set above; the sheet can then be set
    // once and never rewritten.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; }"));
}

} // namespace keldra::PaletteWidgets
