/*
 * Multiplies the palette colour's own alpha by the opacity, asking the role anew whenever the fill
 * is evaluated.
 */
#include "notebooks/views/RoundedPanel.h"

namespace keldra {

RoundedPanel::RoundedPanel(PaletteWidgets::Role fill, qreal opacity, QWidget* parent)
    : RoundedFill(8, [fill, opacity] {
          QColor colour = fill();
          colour.setAlphaF(colour.alphaF() * opacity);
          return colour;
      }, parent)
{
}

} // namespace keldra
