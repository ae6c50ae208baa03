/*
 * Checks and repairs UTF-8 and strips white space, working directly on bytes. Checking and
 * repairing share one scanner: the check stops at the first bad sequence, while the repair writes
 * a replacement, skips the bad bytes and goes on. The white-space functions share a separate
 * matcher that compares against fixed byte patterns. Trimming returns a view into the caller's
 * text, which must outlive it.
 */
#include "Utf8.h"

#include <array>
#include <cstdint>

namespace keldra::whisper {

namespace {

// Length of the valid sequence at i, or 0 with `bad` set to the bytes to skip.
std::size_t validSequenceAt(std::string_view text, std::size_t i, std::size_t& bad)
{
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t need = 0;
    // Range allowed for the second byte, narrowed below for some leads. After E0 and F0 it shuts
    // out overlong forms, after ED the surrogates, and after F4 anything above U+10FFFF. Later
    // bytes use the full 80 to BF.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        bad = 1;
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        const bool inText = i + k < text.size();
        const std::uint8_t b = inText ? byte(i + k) : 0;
        const std::uint8_t min = k == 1 ? low : 0x80;
        const std::uint8_t max = k == 1 ? high : 0xBF;
        if (!inText || b < min || b > max) {
            // Counts the lead and the good bytes after it, but not the one that failed, which is
            // read again as a new start. E2 82 followed by 'A' gives 2, so the repair writes one
            // U+FFFD and keeps the 'A'.
            bad = k;
            return 0;
        }
    }
    return need + 1;
}

bool isWhiteSpaceAt(std::string_view text, std::size_t i, std::size_t& length)
{
    static constexpr std::array<std::string_view, 19> wide = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
        "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
        "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
        "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    const char c = text[i];
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
        length = 1;
        return true;
    }
    for (std::string_view space : wide) {
        // Near the end substr returns fewer bytes, so a cut-off pattern cannot match. The length
        // is set only on a match.
        if (text.substr(i, space.size()) == space) {
            length = space.size();
            return true;
        }
    }
    return false;
}

} // namespace

std::string Utf8Fault::description() const
{
    return "invalid sequence of " + std::to_string(length) + " byte(s) at index " + std::to_string(index);
}

std::optional<Utf8Fault> firstUtf8Fault(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t bad = 0;
        const std::size_t length = validSequenceAt(text, i, bad);
        if (length == 0) {
            return Utf8Fault{i, bad};
        }
        i += length;
    }
    return std::nullopt;
}

std::string replacingInvalidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t bad = 0;
        const std::size_t length = validSequenceAt(text, i, bad);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string_view trimmedWhiteSpace(std::string_view text)
{
    std::size_t length = 0;
    while (!text.empty() && isWhiteSpaceAt(text, 0, length)) {
        text.remove_prefix(length);
    }
    bool trimmed = true;
    while (!text.empty() && trimmed) {
        trimmed = false;
        // White-space characters here take one to three bytes, so each size is tried from the end.
        // The length must equal the tail: in "a b" a tail of 2 starts at the space, but its length
        // is 1, so the 'b' stays.
        for (std::size_t tail = 1; tail <= 3 && tail <= text.size(); ++tail) {
            if (isWhiteSpaceAt(text, text.size() - tail, length) && length == tail) {
                text.remove_suffix(tail);
                trimmed = true;
                break;
            }
        }
    }
    return text;
}

std::size_t leadingWhiteSpaceLength(std::string_view text)
{
    std::size_t length = 0;
    return !text.empty() && isWhiteSpaceAt(text, 0, length) ? length : 0;
}

bool startsWithWhiteSpace(std::string_view text)
{
    return leadingWhiteSpaceLength(text) > 0;
}

} // namespace keldra::whisper
