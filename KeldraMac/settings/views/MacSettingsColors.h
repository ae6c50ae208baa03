#pragma once

#include "ui/Color.h"
#include "ui/Palette.h"

#include <cstddef>

class QWidget;

// The shared palette's entries the settings panel and its pages draw with.
namespace keldra::MacSettingsColors {

inline constexpr std::size_t fieldBackground = 16;
inline constexpr std::size_t surfaceBackground = 17;
inline constexpr std::size_t accent = 21;
inline constexpr std::size_t border = 23;
inline constexpr std::size_t selectionBackground = 28;
inline constexpr std::size_t controlBackground = 46;
inline constexpr std::size_t mutedText = 49;
inline constexpr std::size_t secondaryText = 50;
inline constexpr std::size_t primaryText = 97;

// Black at 28 % in both appearances, behind the panel.
inline const Color dim{QColor(0, 0, 0, 71)};

// Resolved for the current appearance.
inline QColor current(std::size_t entry)
{
    return Palette::currentColor(entry);
}

// Sets the widget's text colour (a label's, for instance) for the current appearance.
void setTextColor(QWidget& widget, std::size_t entry);

} // namespace keldra::MacSettingsColors
