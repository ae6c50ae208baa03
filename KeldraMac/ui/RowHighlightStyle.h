#pragma once

#include <QColor>

#include <optional>

namespace keldra {

// The background of a template row: full strength while pressed, 60 % while the pointer is over
// it, none otherwise. Pressed wins over hovered.
struct RowHighlightStyle {
    bool isHovered = false;

    std::optional<QColor> background(bool isPressed) const;
};

} // namespace keldra
