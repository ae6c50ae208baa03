#pragma once

namespace keldra::bench {

// Applying a row of a 5,000-segment memory whose favourite and processing status alone changed,
// over applying one whose transcript changed (a rebuild of the detail). Medians of 21 runs.
double lightChangeRatio();

} // namespace keldra::bench
