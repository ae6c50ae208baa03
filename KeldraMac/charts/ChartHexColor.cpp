/*
 * Reads the hexadecimal digits after the first character into a 64-bit number and takes the colour
 * from its lowest three bytes.
 */
#include "charts/ChartHexColor.h"

#include <limits>

namespace keldra {

namespace {

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QColor> chartHexColor(const QString& text)
{
    QStringView rest = QStringView(text).mid(1);
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == QLatin1Char('+') || rest.front() == QLatin1Char('-'))) {
        negative = rest.front() == QLatin1Char('-');
        rest = rest.mid(1);
    }
    if (rest.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : rest) {
        const int digit = hexDigitValue(c.unicode());
        // A value above a sixteenth of the range would lose its top bits in the shift, so it is
        // refused first.
        if (digit < 0 || value > (std::numeric_limits<quint64>::max() >> 4))
            return std::nullopt;
        value = (value << 4) | quint64(digit);
    }
    // An unsigned number takes a minus sign only before zero.
    if (negative && value != 0)
        return std::nullopt;
    // Higher digits are dropped: "#FF102030" gives red 0x10, green 0x20 and blue 0x30.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace keldra
