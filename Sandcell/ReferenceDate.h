#pragma once

namespace sandcell {

// Seconds from 1970-01-01 to 2001-01-01 00:00:00 UTC, the reference date of the records' dates.
inline constexpr double referenceDateOffset = 978307200;

} // namespace sandcell
