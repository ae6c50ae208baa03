#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace keldra {

// pocketsphinx's US English recognizer over 16 kHz mono 16-bit samples, shared by the speech
// engines. Making a decoder loads the language model (most of a second), so idle decoders are
// kept and reused; a call has its decoder to itself, so calls may run on several threads at once.
// Plain C++ over the C library: no Qt, nothing of the program's.
class PocketSphinxDecoder {
public:
    // Whether the acoustic model, the language model and the dictionary are installed.
    static bool isAvailable();

    // The words heard, separated by single spaces; empty for silence. Throws std::runtime_error when
    // no decoder can be made or the decoder fails.
    static std::string decode(const std::int16_t* samples, std::size_t count);
};

} // namespace keldra
