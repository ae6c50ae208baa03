#pragma once

#include <exception>

namespace sandcell {

// Thrown by an operation whose stop token was triggered; the reply in flight is aborted first.
class CancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

} // namespace sandcell
