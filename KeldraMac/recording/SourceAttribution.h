#pragma once

#include "api/models/SourceSpeaker.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace keldra::SourceAttribution {

// A window of the recording time line to attribute: a whole segment, or a single word.
struct Unit {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    bool isSegment = true;

    bool operator==(const Unit&) const = default;
};

using Speakers = std::vector<std::optional<SourceSpeaker>>;

// Who spoke each unit, from one level byte per 50 ms frame of the microphone and the system audio
// starting at frame firstFrame; absent where it cannot be told. Headphones mean the microphone
// cannot hear the system audio.
Speakers attribute(const std::vector<Unit>& units, const QByteArray& mic, const QByteArray& sys,
                   std::int64_t firstFrame, bool headphones);
// Frames above the source's noise floor, the floor taken over the 30 s that end at the index.
std::vector<bool> activeFrames(const QByteArray& bytes, std::int64_t index);
// An absent entry between two equal speakers takes theirs.
void fillGaps(Speakers& speakers);
// Maximal runs of equal entries as half-open index ranges.
std::vector<std::pair<std::size_t, std::size_t>> runs(const Speakers& speakers);
// Absorbs interruptions shorter than 400 ms (or single words) between runs of one speaker.
void smoothShortRuns(Speakers& speakers, const std::vector<Unit>& units);

} // namespace keldra::SourceAttribution
