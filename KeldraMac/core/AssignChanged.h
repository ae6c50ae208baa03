#pragma once

#include <utility>

namespace keldra {

// A setter's body: stores the value and calls the owner's change signal only when the value differs.
template <typename Owner, typename T>
void assignChanged(Owner& owner, T& field, T value, void (Owner::*changed)())
{
    const bool differs = !(field == value);
    field = std::move(value);
    if (differs)
        (owner.*changed)();
}

} // namespace keldra
