#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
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

} // namespace keldra::DebugStyle
