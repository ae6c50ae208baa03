#pragma once

#include "api/models/TranscriptSegmentDTO.h"

#include <vector>

namespace keldra::bench {

// A long meeting's transcript: a sentence or two per segment, two speakers, a few accented words.
std::vector<TranscriptSegmentDTO> benchTranscriptSegments(int count);

struct TranscriptSearchFigures {
    // Matching segments ignoring case and accents, over QString::contains ignoring case alone.
    double ratio;
    // One keystroke's refilter of the transcript tab's segment list, up to its new height.
    double refilterMilliseconds;
};

// Over 5,000 segments. Needs a QApplication.
TranscriptSearchFigures transcriptSearchFigures();

// The transcript tab built and painted for the first time with 5,000 segments, over with 100.
// Needs a QApplication.
double transcriptFirstPaintRatio();

} // namespace keldra::bench
