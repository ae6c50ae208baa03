/*
 * Maps an icon index to a colour pair, from two fixed tables plus one foreground taken from the
 * shared palette.
 */
#include "AccentPalette.h"

#include "Palette.h"

#include <array>

namespace keldra::accent_palette {

namespace {

// One fewer than the backgrounds: the eighth foreground is Palette::strongBlue().
constexpr int fixedForegrounds = 7;

constexpr std::array<QRgb, fixedForegrounds> foregrounds{
    qRgb(91, 133, 121), qRgb(234, 88, 12),  qRgb(100, 116, 139), qRgb(59, 125, 94),
    qRgb(13, 148, 136), qRgb(120, 113, 108), qRgb(217, 119, 6),
};

constexpr std::array<QRgb, 8> backgrounds{
    qRgb(240, 253, 244), qRgb(255, 247, 237), qRgb(241, 245, 249), qRgb(240, 253, 244),
    qRgb(240, 253, 250), qRgb(245, 245, 244), qRgb(255, 251, 235), qRgb(239, 246, 255),
};

} // namespace

QColor accentForeground(int index)
{
    if (index >= 0 && index < fixedForegrounds)
        return QColor(foregrounds[static_cast<std::size_t>(index)]);
    return Palette::strongBlue();
}

QColor accentBackground(int index)
{
    // Index 9 is clamped to 7, the background that goes with the strong blue.
    const int last = static_cast<int>(backgrounds.size()) - 1;
    return QColor(backgrounds[static_cast<std::size_t>(qBound(0, index, last))]);
}

} // namespace keldra::accent_palette
