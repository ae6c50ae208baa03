#pragma once

#include "TranscriptSegmentDTO.h"
#include "core/JsonFwd.h"

#include <optional>
#include <vector>

namespace keldra {

// A memory's transcript. Strict: one bad segment fails the transcript.
struct MemoryTranscript {
    std::optional<std::vector<TranscriptSegmentDTO>> segments;
    std::optional<qint64> wordCount;

    bool operator==(const MemoryTranscript&) const = default;
};

void from_json(const json::Json& j, MemoryTranscript& transcript);
void to_json(json::Json& j, const MemoryTranscript& transcript);

} // namespace keldra
