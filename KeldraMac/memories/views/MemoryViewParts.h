#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QLayout;
class QWidget;

namespace keldra {

// Empties a layout that is about to be filled again. Its widgets leave the widget tree at once, so
// that nothing finds them any more, and are deleted once control returns to the event loop, since
// one of them may be the sender of the signal that asked for the rebuild.
void discardLayoutItems(QLayout& layout);

// A one-point horizontal line in a palette colour that follows the appearance.
QWidget* memoryViewDivider(const QString& objectName, QColor (*colour)(), QWidget* parent);

// The title of a section of the memory summary: serif, bold, 20 points.
QLabel* memorySectionTitle(const QString& objectName, const QString& text, QWidget* parent);

} // namespace keldra
