#pragma once

#include "ui/Color.h"

// The one colour of the settings panel that is not a palette entry.
namespace keldra::MacSettingsColors {

// Black at 28 % in both appearances, behind the panel.
inline const Color dim{QColor(0, 0, 0, 71)};

} // namespace keldra::MacSettingsColors
