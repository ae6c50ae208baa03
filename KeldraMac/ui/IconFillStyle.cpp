/*
 * Derives three shades of one colour in HSV and lays them along a vertical gradient; gradient()
 * takes its colours from stops(), which first replaces an invalid colour with plain grey.
 */
#include "ui/IconFillStyle.h"

#include <algorithm>

namespace keldra {

namespace {

// The platform's plain grey, for a colour that cannot be read.
const QColor plainGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

// The factors in stops() can push a channel past 1, which fromHsvF rejects, so both are capped:
// brightness 0.98 times 1.07 is 1.0486 and becomes 1.
QColor hsb(float hue, qreal saturation, qreal brightness, float alpha)
{
    return QColor::fromHsvF(hue, float(std::min(1.0, saturation)), float(std::min(1.0, brightness)), alpha);
}

} // namespace

std::array<QColor, 3> IconFillStyle::stops(bool dark) const
{
    QColor color = base.resolve(dark);
    if (!color.isValid())
        color = plainGrey;
    float h = 0;
    float s = 0;
    float b = 0;
    float a = 0;
    color.toHsv().getHsvF(&h, &s, &b, &a);
    h = std::max(0.0f, h); // achromatic colours report -1
    // Brightness 0.95 with saturation 0.1 is pale: the top darkens to 0.8835 and the bottom stays
    // at 0.95. With saturation 0.5 the top would be 0.798 and the bottom 1.
    const bool pale = b > 0.88f && s < 0.25f;
    return {
        pale ? hsb(h, s * 1.15, b * 0.93, a) : hsb(h, s * 1.05, b * 0.84, a),
        hsb(h, s, b, a),
        hsb(h, s * 0.95, pale ? b : b * 1.07, a),
    };
}

QLinearGradient IconFillStyle::gradient(const QRectF& rect, bool dark) const
{
    const auto [top, middle, bottom] = stops(dark);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(0.55, middle);
    gradient.setColorAt(1, bottom);
    return gradient;
}

} // namespace keldra
