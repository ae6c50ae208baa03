#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace keldra::EmailDetailParts {

// A plain-text label in a font and colour; wraps, and is selectable when asked.
QLabel* text(const QString& content, const QFont& font, const QColor& colour, QWidget* parent, bool selectable = false);
// A symbol in the accent colour, then the title: the whole row is the button.
QPushButton* actionRow(const QString& symbol, const QString& title, std::function<void()> action, QWidget* parent);
// A text button in a font and the accent colour.
QPushButton* textButton(const QString& title, const QFont& font, std::function<void()> action, QWidget* parent);
// A notice on the highlight fill: symbol, text and an optional button.
QWidget* noticeRow(const QString& symbol, const QString& content, const QString& buttonTitle,
                   std::function<void()> action, QWidget* parent);
// An indeterminate progress bar, thin and as wide as its column.
QWidget* progress(const QString& accessibleName, QWidget* parent);
// The widget inside margins.
QWidget* padded(QWidget* content, int left, int top, int right, int bottom);

} // namespace keldra::EmailDetailParts
