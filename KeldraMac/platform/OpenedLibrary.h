#pragma once

#include <optional>

namespace keldra {

// The functions a library opened on first use offers, taken once for the rest of the process by
// `open` (from any thread: a function-local static); none when the library or a function is missing.
template <class Functions, std::optional<Functions> (*open)()>
const Functions* openedOnce()
{
    static const std::optional<Functions> functions = open();
    return functions ? &*functions : nullptr;
}

// Takes one function from the library's symbol; false when the library has none of that name.
template <class Pointer>
bool takeFunction(Pointer& function, void* symbol)
{
    function = reinterpret_cast<Pointer>(symbol);
    return function != nullptr;
}

} // namespace keldra
