#pragma once

#include <exception>
#include <optional>

namespace keldra {

// A copy of the failure when it is of that type; none for any other failure, or none at all.
template <class E>
std::optional<E> errorAs(const std::exception_ptr& failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const E& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace keldra
