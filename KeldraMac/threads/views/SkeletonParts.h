#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QBoxLayout;
class QWidget;

namespace keldra::skeleton {

// A palette accessor: read at every paint, so an appearance change recolours by itself.
using Ink = QColor (*)();

// Boxes that lay out their children like the stacks of the Thread screen they stand in for.
QBoxLayout* column(int spacing);
QBoxLayout* row(int spacing);
// Adds to a stack, kept at the leading edge (or top of a row) rather than stretched.
void add(QBoxLayout* stack, QWidget* child);
void add(QBoxLayout* stack, QBoxLayout* child);
// A placeholder bar; without a width it takes the whole width offered.
QWidget* bar(std::optional<qreal> width, qreal height, qreal radius);
// A widget holding a stack, with padding above it.
QWidget* block(QBoxLayout* stack, int paddingAbove = 0, int paddingBelow = 0);
// A stack on a rounded background that spans its column, optionally outlined in the border colour.
QWidget* card(QBoxLayout* content, int padding, Ink background, qreal radius, bool outlined);
// A symbol of the icon set, tinted.
QWidget* glyph(const QString& symbol, qreal pointSize, Ink ink);
// A symbol centred on a 24 × 24 rounded tile.
QWidget* tile(const QString& symbol, Ink tileInk, Ink symbolInk);
// One line of text shown as given.
QWidget* caption(const QString& text, const QFont& font, Ink ink);
// The font of section titles: 11 points bold with 1 point of letter spacing.
QFont titleFont();
// The content at its own height, cut off at the lower edge instead of scrolling or growing the
// window: a skeleton taller than the window shows its top.
QWidget* clipped(QWidget* content);
// A one-point line in the colour, across a column or down a row.
QWidget* divider(Qt::Orientation orientation, Ink ink);

} // namespace keldra::skeleton
