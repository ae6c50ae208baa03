/*
 * Converts a claim body to and from a JSON object whose single key, "repository", holds the nested
 * reading.
 */
#include "codebase/protocol/WorkerClaimRequest.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, WorkerClaimRequest& value)
{
    value = WorkerClaimRequest{wire::required<RepositoryReading>(j, "repository")};
}

void to_json(json::Json& j, const WorkerClaimRequest& value)
{
    wire::write(j, "repository", value.repository);
}

} // namespace keldra
