/*
 * Blends each channel linearly: a red of 0.2 heading for 0.8 is 0.35 at t = 0.25. t is not clamped
 * here.
 */
#include "ui/ColorMix.h"

namespace keldra {

QColor mixColors(const QColor& from, const QColor& to, qreal t)
{
    const auto channel = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

} // namespace keldra
