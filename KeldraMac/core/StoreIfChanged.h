#pragma once

#include <utility>

namespace keldra {

// Stores the value and tells whether it differed: observable setters notify only on a real change.
template <typename T>
bool storeIfChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace keldra
