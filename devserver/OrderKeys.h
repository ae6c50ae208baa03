#pragma once

#include <optional>
#include <string>

namespace keldra::devserver {

// An order key that sorts (bytewise) after `after` and before `before` (none: no upper bound),
// made of ASCII letters and digits and never ending in "0", so that another key always fits after
// it. None when nothing fits between the two, or a character that decides the key is not one of those.
std::optional<std::string> orderKeyBetween(const std::string& after, const std::optional<std::string>& before);

} // namespace keldra::devserver
