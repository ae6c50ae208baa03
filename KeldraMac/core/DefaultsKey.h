#pragma once

#include "core/Defaults.h"

#include <QString>

#include <type_traits>

namespace keldra {

// One key of the defaults with the value it reads as while unset. Every view that binds the key
// reads and writes the store directly, so all of them see one value.
template <class T>
struct DefaultsKey {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, double> || std::is_same_v<T, QString>);

    QString name;
    T fallback;

    T read(const Defaults& defaults) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return defaults.optionalBool(name).value_or(fallback);
        else if constexpr (std::is_same_v<T, double>)
            return defaults.optionalDouble(name).value_or(fallback);
        else
            return defaults.string(name).value_or(fallback);
    }

    void write(Defaults& defaults, const T& value) const
    {
        if constexpr (std::is_same_v<T, bool>)
            defaults.setBool(name, value);
        else if constexpr (std::is_same_v<T, double>)
            defaults.setDouble(name, value);
        else
            defaults.setString(name, value);
    }
};

} // namespace keldra
