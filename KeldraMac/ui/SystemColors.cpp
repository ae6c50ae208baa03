/*
 * Builds each colour as a light and dark pair on every call and keeps no state; the accent alone
 * first asks Appearance for one that was set.
 */
#include "ui/SystemColors.h"

#include "ui/Appearance.h"

namespace keldra::SystemColors {

namespace {

Color pair(std::uint32_t light, std::uint32_t dark)
{
    return Color(Color::fromHex(light), Color::fromHex(dark));
}

// Black in light and white in dark at partial opacity, so what lies beneath shows through.
Color ink(double lightOpacity, double darkOpacity)
{
    return Color(Color::fromHex(0x000000, lightOpacity), Color::fromHex(0xFFFFFF, darkOpacity));
}

} // namespace

Color windowBackground() { return pair(0xECECEC, 0x323232); }
Color controlBackground() { return pair(0xFFFFFF, 0x1E1E1E); }
Color underPageBackground() { return pair(0xDCDCDC, 0x282828); }
Color label() { return ink(0.85, 0.85); }
Color secondaryLabel() { return ink(0.5, 0.55); }
Color tertiaryLabel() { return ink(0.26, 0.25); }
Color separator() { return ink(0.1, 0.1); }
Color red() { return pair(0xFF3B30, 0xFF453A); }
Color green() { return pair(0x28CD41, 0x32D74B); }
Color orange() { return pair(0xFF9500, 0xFF9F0A); }
// The fallback pair is built even when an accent is set, since value_or takes a finished argument.
Color accent() { return Appearance::shared().accent().value_or(pair(0x007AFF, 0x0A84FF)); }

} // namespace keldra::SystemColors
