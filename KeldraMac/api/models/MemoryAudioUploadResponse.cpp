/*
 * Reads where an announced audio file goes; the expiry may be missing, but the address, path and
 * content type are required.
 */
#include "MemoryAudioUploadResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, MemoryAudioUploadResponse& response)
{
    response.uploadUrl = json::required<QString>(j, "uploadUrl");
    response.uploadPath = json::required<QString>(j, "uploadPath");
    response.contentType = json::required<QString>(j, "contentType");
    response.expiresAt = json::optional<QString>(j, "expiresAt");
}

} // namespace keldra
