#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace keldra {

// The case of an enumeration whose raw values are listed in case order; none for any other text.
template <class E, std::size_t N>
std::optional<E> caseOfRawValue(const std::array<const char*, N>& rawValues, const QString& raw)
{
    for (std::size_t index = 0; index < N; ++index) {
        if (raw == QLatin1String(rawValues[index]))
            return static_cast<E>(index);
    }
    return std::nullopt;
}

} // namespace keldra
