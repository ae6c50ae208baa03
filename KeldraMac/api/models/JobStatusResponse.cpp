/*
 * Reads a chat job's status from JSON; the job id and phase are required, while the kind, asset
 * and message may be missing.
 */
#include "JobStatusResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, JobStatusResponse& status)
{
    status.jobId = json::required<QString>(j, "jobId");
    status.phase = json::required<QString>(j, "phase");
    status.kind = json::optional<QString>(j, "kind");
    status.assetId = json::optional<QString>(j, "assetId");
    status.message = json::optional<ConversationMessage>(j, "message");
}

} // namespace keldra
