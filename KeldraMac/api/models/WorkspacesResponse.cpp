/*
 * Fills a WorkspacesResponse from the "items" field of a JSON value that must first be an object.
 */
#include "WorkspacesResponse.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

void from_json(const json::Json& j, WorkspacesResponse& response)
{
    SafeDecode::requireObject(j);
    response.items = SafeDecode::lossyArray<WorkspaceItem>(j, "items", "WorkspacesResponse");
}

} // namespace keldra
