#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace keldra::MacScreenPlaceholder {

// Lays a screen out as one line of text, centred in the faint colour: the item's title, or what
// kind of item it shows. Returns the layout, for a screen that puts a bar above it.
QVBoxLayout* centredText(QWidget& screen, const QString& text);
// Lays a list screen out as its title row over an empty area.
QVBoxLayout* listTitle(QWidget& screen, const QString& title);

} // namespace keldra::MacScreenPlaceholder
