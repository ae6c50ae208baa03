#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

namespace keldra {

// An antialiased rounded rectangle, filled and optionally outlined by a one-point line inside its
// edge, drawn from a pixmap kept by its size, radius, colours and pixel ratio. Placeholders show
// the same few shapes on every screen they appear on, and rasterising each outline again costs far
// more than copying a kept one.
struct RoundedRectPixmap {
    QSizeF size;
    qreal radius = 0;
    QColor fill;
    // No outline when invalid.
    QColor outline;
    // Whether the fill reaches the edge or, as a shape drawn with both a pen and a brush, only the
    // middle of the outline.
    bool fillsToEdge = true;

    // Draws the rectangle with its top-left corner at the painter's origin.
    void draw(QPainter& painter) const;
};

} // namespace keldra
