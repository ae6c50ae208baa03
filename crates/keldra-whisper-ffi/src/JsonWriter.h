#pragma once

#include "TimedWord.h"

#include <string>
#include <string_view>
#include <vector>

namespace keldra::whisper {

// The result JSON, written by hand so that its key order, its lack of white space and its escapes
// stay exactly what readers of the interface expect.
class JsonWriter {
public:
    static void appendString(std::string& out, std::string_view text);
    static std::string result(std::string_view text, const std::vector<TimedWord>& words);
};

} // namespace keldra::whisper
