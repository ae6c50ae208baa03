#include "ui/RowHighlightStyle.h"

#include "ui/Palette.h"

namespace keldra {

namespace {

constexpr std::size_t highlightEntry = 28;

} // namespace

std::optional<QColor> RowHighlightStyle::background(bool isPressed) const
{
    if (isPressed)
        return Palette::currentColor(highlightEntry);
    if (isHovered)
        return Palette::shared()[highlightEntry].withOpacity(0.6).current();
    return std::nullopt;
}

} // namespace keldra
