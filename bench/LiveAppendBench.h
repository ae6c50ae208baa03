#pragma once

namespace keldra::bench {

// Appending the last 100 of 5,000 live transcript lines to the recording screen's list (session
// update, row measuring and a paint) over appending the first 100. Needs a QApplication.
double liveAppendRatio();

} // namespace keldra::bench
