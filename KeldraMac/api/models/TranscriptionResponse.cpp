/*
 * Decodes the transcription of one chunk; "transcript" is required even in a reply that carries
 * "error", while the other three members may be absent.
 */
#include "TranscriptionResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, TranscriptionResponse& response)
{
    response.transcript = json::required<QString>(j, "transcript");
    response.chunkId = json::optional<QString>(j, "chunkId");
    response.confidence = json::optional<double>(j, "confidence");
    response.error = json::optional<QString>(j, "error");
}

} // namespace keldra
