#pragma once

#include <cstdint>
#include <string>

namespace keldra::whisper {

// A recognised word, its times in milliseconds from the start of the samples, and its segment.
struct TimedWord {
    std::string text;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    int seg = 0;

    bool operator==(const TimedWord&) const = default;
};

} // namespace keldra::whisper
