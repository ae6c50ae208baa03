#pragma once

#include <string>

namespace keldra::whisper {

// The calling thread's last failure message, owned here until the thread's next failure.
class LastError {
public:
    static void store(const std::string& message);
    static const char* message();
};

} // namespace keldra::whisper
