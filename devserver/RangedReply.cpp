/*
 * Turns a whole body and a Range header into a full, partial or refused reply. parseRange
 * separates three outcomes: no usable range (200), a range that cannot be met (416) and a range
 * clamped to the body (206). rangedReply builds the headers and cuts the body from that result.
 */
#include "devserver/RangedReply.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace keldra::devserver {

namespace {

struct ByteRange {
    std::size_t first;
    std::size_t last; // inclusive
};

std::optional<std::size_t> parseOffset(std::string_view text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: from_chars into an unsigned type takes no sign, and leftover
    // characters or overflow give none.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// One "bytes=first-last", "bytes=first-" or "bytes=-suffix" range of an object of `size` bytes.
// Anything else (several ranges, another unit) is no range: the whole object is served.
struct RangeRequest {
    bool asked = false;
    std::optional<ByteRange> range; // none when asked but unsatisfiable
};

RangeRequest parseRange(const std::string& header, std::size_t size)
{
    constexpr std::string_view unit = "bytes=";
    if (!header.starts_with(unit) || header.find(',') != std::string::npos)
        return {};
    const std::string_view rangeText = std::string_view(header).substr(unit.size());
    const auto dash = rangeText.find('-');
    if (dash == std::string_view::npos)
        return {};
    const std::string_view firstText = rangeText.substr(0, dash);
    const std::string_view lastText = rangeText.substr(dash + 1);
    if (firstText.empty()) {
        const auto suffix = parseOffset(lastText);
        if (!suffix)
            return {};
        // Catching an empty object here also keeps size - 1 below from wrapping around.
        if (*suffix == 0 || size == 0)
            return {true, std::nullopt};
        // A suffix longer than the object takes all of it: 500 of 300 bytes gives 0 to 299, while
        // 100 gives 200 to 299.
        return {true, ByteRange{size - std::min(*suffix, size), size - 1}};
    }
    const auto first = parseOffset(firstText);
    const auto last = lastText.empty() ? std::nullopt : parseOffset(lastText);
    // A malformed or reversed range such as 5-3 counts as not asked, so the whole body is served
    // instead of a 416.
    if (!first || (!lastText.empty() && (!last || *last < *first)))
        return {};
    if (*first >= size)
        return {true, std::nullopt};
    // An open or too large end stops at the last byte: 900-2000 of 1000 bytes becomes 900 to 999.
    return {true, ByteRange{*first, std::min(last.value_or(size - 1), size - 1)}};
}

} // namespace

Reply rangedReply(const std::string& rangeHeader, std::string bytes, std::string contentType)
{
    const std::size_t size = bytes.size();
    const RangeRequest range = parseRange(rangeHeader, size);
    if (range.asked && !range.range) {
        Reply refused = errorReply(416, "Range not satisfiable", "RANGE_NOT_SATISFIABLE");
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    Reply reply;
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    reply.contentType = std::move(contentType);
    if (range.range) {
        const auto [first, last] = *range.range;
        reply.status = 206;
        reply.headers.emplace_back("Content-Range",
            "bytes " + std::to_string(first) + '-' + std::to_string(last) + '/' + std::to_string(size));
        // Both ends are inclusive, hence the + 1: 0 to 99 is 100 bytes.
        reply.body = bytes.substr(first, last - first + 1);
    } else {
        reply.body = std::move(bytes);
    }
    return reply;
}

} // namespace keldra::devserver
