#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// A short English age: "just now" (under two minutes, or later than now), "5 min ago", "3 h ago",
// "1 day ago", "4 days ago"; "a while ago" without a time. Counts are truncated.
QString relativeAgeText(const std::optional<Timestamp>& time, Timestamp now);

} // namespace keldra
