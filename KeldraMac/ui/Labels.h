#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace keldra::Labels {

// A label for outside or fixed text: always plain text, never read as markup.
QLabel* plainText(const QString& objectName, const QFont& font, QWidget* parent);
// A plain-text label that paints from a copy while its look stays the same (a `KeptLabel`).
QLabel* keptText(const QString& objectName, const QFont& font, QWidget* parent);
// A button of its natural size in the font, its title shown as written; the caller styles it.
QPushButton* plainButton(const QString& objectName, const QString& title, const QFont& font, QWidget* parent);
// A plain button that paints from a copy while its look stays the same (a `KeptPushButton`).
QPushButton* keptButton(const QString& objectName, const QString& title, const QFont& font, QWidget* parent);
// The colour a widget draws its text in.
void setTextColor(QWidget& widget, const QColor& color);
// A text for a menu item or a menu button: every "&" doubled, so that it shows instead of marking a
// mnemonic.
QString menuText(QString text);
// A tooltip that shows outside text as written: Qt reads a tooltip that looks like markup as rich
// text, so such a text is escaped into a paragraph that keeps its white space.
QString plainToolTip(const QString& text);

} // namespace keldra::Labels
