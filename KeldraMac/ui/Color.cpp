/*
 * Keeps a light and a dark value side by side and picks one only when current() asks the shared
 * appearance, so a result held across a change of appearance goes stale.
 */
#include "ui/Color.h"

#include "ui/Appearance.h"

namespace keldra {

Color::Color(QColor both)
    : light_(both)
    , dark_(both)
{
}

Color::Color(QColor light, QColor dark)
    : light_(light)
    , dark_(dark)
{
}

Color Color::adaptive(QColor light, std::uint32_t darkHex, double darkOpacity)
{
    return Color(light, fromHex(darkHex, darkOpacity));
}

QColor Color::fromHex(std::uint32_t hex, double opacity)
{
    // 0x24292E splits into 36, 41 and 46; bits above the lowest 24 are ignored.
    QColor color(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF));
    color.setAlphaF(float(opacity));
    return color;
}

QColor Color::white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

QColor Color::current() const
{
    return resolve(Appearance::shared().isDark());
}

Color Color::withOpacity(double opacity) const
{
    return Color(withOpacity(light_, opacity), withOpacity(dark_, opacity));
}

QColor Color::withOpacity(QColor colour, double opacity)
{
    // Multiplies rather than replaces: a colour at 0.5 scaled by 0.5 ends at 0.25.
    colour.setAlphaF(colour.alphaF() * float(opacity));
    return colour;
}

} // namespace keldra
