/*
 * Converts a transcript between JSON and MemoryTranscript; either member may be absent.
 */
#include "MemoryTranscript.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, MemoryTranscript& transcript)
{
    transcript.segments = json::optional<std::vector<TranscriptSegmentDTO>>(j, "segments");
    // Taken as sent and not counted from the segments, so the two need not agree.
    transcript.wordCount = json::optional<qint64>(j, "wordCount");
}

void to_json(json::Json& j, const MemoryTranscript& transcript)
{
    j = json::Json::object();
    json::put(j, "segments", transcript.segments);
    json::put(j, "wordCount", transcript.wordCount);
}

} // namespace keldra
