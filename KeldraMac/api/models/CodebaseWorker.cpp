/*
 * Decodes workers from the outside in: the list asks for its workers, and a worker for its
 * repository and current reading.
 */
#include "api/models/CodebaseWorker.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, CodebaseWorker::Repository& repository)
{
    repository.identity = json::required<QString>(j, "identity");
    repository.branch = json::optional<QString>(j, "branch");
}

void from_json(const json::Json& j, CodebaseWorker& worker)
{
    worker.id = json::required<QString>(j, "id");
    worker.label = json::required<QString>(j, "label");
    // Free text, so a status this client does not know still decodes.
    worker.status = json::required<QString>(j, "status");
    worker.pauseReason = json::optional<QString>(j, "pauseReason");
    worker.repository = json::required<CodebaseWorker::Repository>(j, "repository");
    worker.currentReading = json::required<CodebaseReadingPayload>(j, "currentReading");
    worker.lastHeartbeatAt = json::required<QString>(j, "lastHeartbeatAt");
    // Required, so the default false never stands in for a missing key.
    worker.ready = json::required<bool>(j, "ready");
}

void from_json(const json::Json& j, CodebaseWorkerList& list)
{
    // An empty array is a valid list; a missing key is not.
    list.workers = json::required<std::vector<CodebaseWorker>>(j, "workers");
}

} // namespace keldra
