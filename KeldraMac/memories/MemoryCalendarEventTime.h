#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// The time of a calendar event as its row shows it: the start's short time, " – " and the end's
// when the end is later, all after the start's "EEE MMM d" day unless the start is today. Empty
// when the start is missing or unreadable. Local zone and locale; now decides what today is.
QString eventTimeRange(const std::optional<QString>& start, const std::optional<QString>& end, Timestamp now);

} // namespace keldra
