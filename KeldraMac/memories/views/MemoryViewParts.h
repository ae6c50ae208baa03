#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace keldra {

// A one-point horizontal line in a palette colour that follows the appearance.
QWidget* memoryViewDivider(const QString& objectName, QColor (*colour)(), QWidget* parent);

// The title of a section of the memory summary: serif, bold, 20 points.
QLabel* memorySectionTitle(const QString& objectName, const QString& text, QWidget* parent);

} // namespace keldra
