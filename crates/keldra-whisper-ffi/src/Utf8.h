#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keldra::whisper {

// The first byte sequence that is not UTF-8: where it starts and how many bytes it spans.
struct Utf8Fault {
    std::size_t index;
    std::size_t length;

    std::string description() const;
};

std::optional<Utf8Fault> firstUtf8Fault(std::string_view text);
// The text with every sequence that is not UTF-8 replaced by U+FFFD.
std::string replacingInvalidUtf8(std::string_view text);
// Trims Unicode white space (the ASCII set, U+0085, U+00A0 and the U+2000 block's spaces) at both ends.
std::string_view trimmedWhiteSpace(std::string_view text);
bool startsWithWhiteSpace(std::string_view text);
// The byte length of the white-space character the text starts with; 0 when it starts otherwise.
std::size_t leadingWhiteSpaceLength(std::string_view text);

} // namespace keldra::whisper
