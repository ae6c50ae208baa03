#pragma once

#include <functional>
#include <system_error>

namespace sandcell::test {

// The error number the call threw, or 0 when it returned.
inline int errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    return 0;
}

} // namespace sandcell::test
