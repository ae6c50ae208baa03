/*
 * Finds the samples in a WAV file and measures their loudness. parse accepts a "data" chunk only
 * after a fitting "fmt " chunk and keeps a view, not a copy, so the bytes must outlive the
 * WavChunk. levelDBFS then decodes that view sample by sample.
 */
#include "devserver/WavChunk.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace keldra::devserver {

namespace {

std::uint32_t littleEndian(std::string_view bytes, std::size_t offset, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

bool isAcceptedFormat(std::string_view format)
{
    // The size check comes first because the last field read ends at byte 16.
    return format.size() >= 16 && littleEndian(format, 0, 2) == 1 && littleEndian(format, 2, 2) == 1
        && littleEndian(format, 4, 4) == 16000 && littleEndian(format, 14, 2) == 16;
}

} // namespace

// Walks the chunk list after "RIFF....WAVE"; a chunk whose size runs past the end is cut to what is there.
std::optional<WavChunk> WavChunk::parse(std::string_view bytes)
{
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return std::nullopt;
    bool formatAccepted = false;
    std::size_t offset = 12;
    // The pad byte after an odd-sized last chunk may put the offset past the end.
    while (offset <= bytes.size() && bytes.size() - offset >= 8) {
        const std::string_view id = bytes.substr(offset, 4);
        const std::size_t size = littleEndian(bytes, offset + 4, 4);
        const std::string_view body = bytes.substr(offset + 8, size);
        if (id == "fmt ")
            formatAccepted = isAcceptedFormat(body);
        else if (id == "data")
            return formatAccepted ? std::optional(WavChunk(body.substr(0, body.size() & ~std::size_t{1}))) : std::nullopt;
        if (size > bytes.size() - offset - 8)
            break;
        // Chunks are padded to even length: a size of 5 moves the offset by 8 + 5 + 1 = 14.
        offset += 8 + size + (size & 1);
    }
    return std::nullopt;
}

double WavChunk::levelDBFS() const
{
    double sumOfSquares = 0;
    for (std::size_t i = 0; i < sampleCount(); ++i) {
        // The cast restores the sign: bytes FF FF read as 65535 and become -1.
        const auto sample = static_cast<std::int16_t>(littleEndian(samples_, 2 * i, 2));
        sumOfSquares += static_cast<double>(sample) * sample;
    }
    // Also catches zero samples, before the division below.
    if (sumOfSquares == 0)
        return -std::numeric_limits<double>::infinity();
    const double rms = std::sqrt(sumOfSquares / static_cast<double>(sampleCount()));
    // An rms of 3276.8 is a tenth of full scale and gives -20.
    return 20 * std::log10(rms / 32768.0);
}

} // namespace keldra::devserver
