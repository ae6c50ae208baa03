#pragma once

#include <QString>

#include <optional>
#include <span>
#include <utility>

namespace keldra {

// An enumeration sent as text, by its table of cases and wire texts.
template <class E>
using WireTexts = std::span<const std::pair<E, const char*>>;

template <class E>
QString wireText(WireTexts<E> table, E value)
{
    for (const auto& [entry, text] : table) {
        if (entry == value)
            return QString::fromLatin1(text);
    }
    return {};
}

// None for a text that names no case.
template <class E>
std::optional<E> wireCase(WireTexts<E> table, const QString& raw)
{
    for (const auto& [entry, text] : table) {
        if (raw == QLatin1String(text))
            return entry;
    }
    return std::nullopt;
}

} // namespace keldra
