/*
 * Reads an audio playback address from JSON; only the url is required, its content type and expiry
 * are not.
 */
#include "MemoryAudioResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, MemoryAudioResponse& response)
{
    response.url = json::required<QString>(j, "url");
    response.contentType = json::optional<QString>(j, "contentType");
    response.expiresAt = json::optional<QString>(j, "expiresAt");
}

} // namespace keldra
