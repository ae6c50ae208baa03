#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace keldra {

// "#RRGGBB" as kernel renders write colours: everything after the first character read as one
// hexadecimal number (a leading sign accepted), whose low 24 bits are red, green and blue. None
// when the rest is empty, not hexadecimal or beyond 64 bits.
std::optional<QColor> chartHexColor(const QString& text);

} // namespace keldra
