#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace keldra::devserver {

// A row's detail column as the shape serves it: its name and its text, none for NULL.
using DetailColumn = std::pair<std::string, std::optional<std::string>>;

// The `detailVersion` of a row with these detail columns: the fingerprint the program computes
// over its own copy of the row to tell whether it holds the detail the server names. The JSON
// columns ("rawOutput", "meeting", ...) count by their parsed value, every other text as it is.
std::string detailVersion(const std::vector<DetailColumn>& columns);

} // namespace keldra::devserver
