/*
 * Hashes the id into 32 bits and stretches that through sine values into 16 bytes; changing any
 * constant here renames the folders of existing recordings.
 */
#include "audio/UserFolderName.h"

#include <QList>

#include <cmath>
#include <cstdint>

namespace keldra {

QString userFolderName(const QString& userId)
{
    std::uint32_t h = 0;
    // Unsigned arithmetic wraps by design; "ab" gives 97 * 31 + 98 = 3105.
    for (const char32_t scalar : userId.toUcs4())
        h = h * 31u + static_cast<std::uint32_t>(scalar);

    QString digits;
    digits.reserve(36);
    for (std::uint32_t i = 0; i < 16; ++i) {
        const double scaled = std::sin(static_cast<double>(h + i)) * 10000.0;
        const int byte = static_cast<int>(std::floor((scaled - std::floor(scaled)) * 256.0));
        digits += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
        if (i == 3 || i == 5 || i == 7 || i == 9)
            digits += u'-';
    }
    return digits;
}

} // namespace keldra
