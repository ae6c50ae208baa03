#pragma once

#include "ui/Color.h"

namespace keldra::SystemColors {

// The platform's own adaptive colours, with their usual light and dark forms.
Color windowBackground();
Color controlBackground();
Color underPageBackground();
Color label();
Color secondaryLabel();
Color tertiaryLabel();
Color separator();
Color red();
Color green();
Color orange();
Color accent();

} // namespace keldra::SystemColors
