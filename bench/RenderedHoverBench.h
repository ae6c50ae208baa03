#pragma once

namespace keldra::bench {

// A pointer move over a kernel-rendered chart of 5,000 paths (hover readout repainted over the
// drawing) over a full render of the same chart (shapes, labels and readout), medians of one run.
double renderedHoverRatio();

} // namespace keldra::bench
