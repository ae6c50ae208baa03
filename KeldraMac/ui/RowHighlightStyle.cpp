/*
 * Chooses a row's background, with an empty result, not a transparent colour, when there is
 * nothing to paint.
 */
#include "ui/RowHighlightStyle.h"

#include "ui/Palette.h"

namespace keldra {

std::optional<QColor> RowHighlightStyle::background(bool isPressed) const
{
    if (isPressed)
        return Palette::selectedSurface();
    if (isHovered)
        return Palette::shared()[Palette::Entry::selectedSurface].withOpacity(0.6).current();
    return std::nullopt;
}

} // namespace keldra
