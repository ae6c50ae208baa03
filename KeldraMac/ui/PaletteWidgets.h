#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace keldra {
class ProgressSpinner;
}

namespace keldra::PaletteWidgets {

// A palette accessor (Palette::mutedInk, say): asked again whenever the appearance changes.
using Role = QColor (*)();

// A named symbol at a point size in the role's colour.
QLabel* symbol(const QString& name, int pointSize, Role colour, QWidget* parent);
// Plain text in the role's colour.
QLabel* text(const QString& objectName, const QFont& font, Role colour, QWidget* parent);
// One line of plain text in the role's colour, its digits of equal width (an `EqualDigitsLabel`).
QLabel* equalDigits(const QString& objectName, const QFont& font, Role colour, QWidget* parent);
// Plain text that wraps at the label's width, in the role's colour.
QLabel* paragraph(const QString& objectName, const QString& text, const QFont& font, Role colour, QWidget* parent);
// A chromeless button whose title is drawn as a link in the role's colour, left-aligned.
QPushButton* link(const QString& objectName, const QString& title, const QFont& font, Role colour, QWidget* parent);
// Keeps the widget's text in the role's colour.
void followTextColour(QWidget& widget, Role colour);
// Keeps the widget's background filled in the role's colour.
void followBackground(QWidget& widget, Role colour);
// Keeps the widget's style sheet as `sheet` writes it, asked again whenever the appearance changes.
void followStyleSheet(QWidget& widget, std::function<QString()> sheet);
// A button drawn as its title alone, in the role's colour; its accessible name is its title.
QPushButton* textButton(const QString& objectName, const QString& title, const QFont& font, Role colour, QWidget* parent);
// Draws a button as its title alone, in the role's colour, as textButton's are drawn.
void drawAsText(QPushButton& button, Role colour);
// A small turning spinner of the given side in the role's colour.
ProgressSpinner* spinner(Role colour, int side, QWidget* parent);
// A one-point line across its parent's width in the role's colour.
QWidget* divider(Role colour, QWidget* parent);
// A one-point line down its parent's height in the role's colour.
QWidget* verticalDivider(Role colour, QWidget* parent);

} // namespace keldra::PaletteWidgets
