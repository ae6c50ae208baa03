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
// The accent in effect: the application's own once it set one (Appearance::setAccent), else the
// platform's blue.
Color accent();

} // namespace keldra::SystemColors
