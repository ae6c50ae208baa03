/*
 * Converts a heartbeat body to and from JSON, with both keys required on reading and the fields
 * filled by position.
 */
#include "codebase/protocol/WorkerHeartbeatRequest.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, WorkerHeartbeatRequest& value)
{
    value = WorkerHeartbeatRequest{wire::required<RepositoryReading>(j, "repository"),
        wire::required<std::vector<QString>>(j, "attemptIds")};
}

void to_json(json::Json& j, const WorkerHeartbeatRequest& value)
{
    wire::write(j, "repository", value.repository);
    wire::write(j, "attemptIds", value.attemptIds);
}

} // namespace keldra
