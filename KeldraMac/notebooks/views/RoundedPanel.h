#pragma once

#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"

namespace keldra {

// A panel drawn as a rounded rectangle of 8 points filled with a palette colour at an opacity; it
// repaints when the appearance changes.
class RoundedPanel : public RoundedFill {
public:
    explicit RoundedPanel(PaletteWidgets::Role fill, qreal opacity = 1.0, QWidget* parent = nullptr);
};

} // namespace keldra
