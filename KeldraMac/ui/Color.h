#pragma once

#include <QColor>

#include <cstdint>

namespace keldra {

// A colour that follows the appearance: one value for light, one for dark, resolved when drawn.
class Color {
public:
    Color() = default;
    // The same colour in both appearances.
    explicit Color(QColor both);
    Color(QColor light, QColor dark);

    // The dark side is 0xRRGGBB at the given opacity; the light colour is used as it is.
    static Color adaptive(QColor light, std::uint32_t darkHex, double darkOpacity = 1.0);
    static QColor fromHex(std::uint32_t hex, double opacity = 1.0);
    static QColor white(double opacity);

    QColor light() const { return light_; }
    QColor dark() const { return dark_; }
    QColor resolve(bool dark) const { return dark ? dark_ : light_; }
    // Resolved for the current appearance.
    QColor current() const;
    Color withOpacity(double opacity) const;
    // The colour with its opacity scaled by the factor.
    static QColor withOpacity(QColor colour, double opacity);

    bool operator==(const Color&) const = default;

private:
    QColor light_;
    QColor dark_;
};

} // namespace keldra
