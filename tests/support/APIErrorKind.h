#pragma once

#include "api/APIError.h"

#include <optional>

namespace keldra::test {

// The kind of APIError the call throws; no value when it returns normally. Other errors propagate.
template <class Call>
std::optional<APIError::Kind> apiErrorKind(Call&& call)
{
    try {
        call();
    } catch (const APIError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace keldra::test
