#include "devserver/OrderKeys.h"

#include <string_view>

namespace keldra::devserver {

namespace {

// In ASCII order.
constexpr std::string_view orderKeyDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int orderKeyBase = int(orderKeyDigits.size());

int orderKeyDigit(char c)
{
    const std::size_t position = orderKeyDigits.find(c);
    return position == std::string_view::npos ? -1 : int(position);
}

} // namespace

std::optional<std::string> orderKeyBetween(const std::string& after, const std::optional<std::string>& before)
{
    // Keys read as base-62 fractions; `after` is padded with zero digits.
    std::string key;
    bool bounded = before.has_value();
    for (std::size_t i = 0;; ++i) {
        const int low = i < after.size() ? orderKeyDigit(after[i]) : 0;
        if (bounded && i >= before->size())
            return std::nullopt;
        const int high = bounded ? orderKeyDigit((*before)[i]) : orderKeyBase;
        if (low < 0 || high < 0 || low > high)
            return std::nullopt;
        if (high - low >= 2) {
            key += orderKeyDigits[std::size_t(low + high) / 2];
            return key;
        }
        // One apart: keep the lower digit, then anything above the rest of `after` will do.
        if (high - low == 1)
            bounded = false;
        key += orderKeyDigits[std::size_t(low)];
    }
}

} // namespace keldra::devserver
