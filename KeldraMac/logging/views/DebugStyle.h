#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// The colours, faces and labels the inspector's tools share.
namespace keldra::DebugStyle {

QColor adaptive(QRgb light, QRgb dark);
QColor mutedText();
QColor dimText();
QColor valueColour();
QFont monospaced(int pointSize, bool semibold = false);
// Plain, selectable, wrapping text in one colour.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
// A plain 13-point search field after a muted magnifying glass, on the field background with
// 8-point corners, in the appearance of the moment.
QLineEdit* searchField(const QString& objectName, const QString& placeholder, QWidget* parent);
// A symbol over a line of muted text, centred: what an empty list or pane shows.
QWidget* emptyState(const QString& symbol, int symbolSize, const QString& text, int textSize, QWidget* parent);

} // namespace keldra::DebugStyle
