#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace keldra {

// The wire values of a string enumeration: each enumeration of the service protocol specialises
// this with its cases and texts, so that one pair of functions turns every one into text and back.
template <class E>
struct WireValues;

template <class E>
concept WireEnumeration = requires { WireValues<E>::table; };

template <WireEnumeration E>
QString toRaw(E value)
{
    for (const auto& [which, text] : WireValues<E>::table)
        if (which == value)
            return QString::fromLatin1(text.data(), qsizetype(text.size()));
    return {};
}

// None for a text that is not one of the values, compared exactly.
template <WireEnumeration E>
std::optional<E> fromRaw(const QString& raw)
{
    for (const auto& [which, text] : WireValues<E>::table)
        if (raw == QLatin1String(text.data(), qsizetype(text.size())))
            return which;
    return std::nullopt;
}

} // namespace keldra
