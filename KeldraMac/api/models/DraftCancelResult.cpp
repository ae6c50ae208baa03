/*
 * Decodes the cancel reply; progress goes through its own type's decoder and stays empty when
 * absent.
 */
#include "DraftCancelResult.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, DraftCancelResult& result)
{
    result.id = json::required<QString>(j, "id");
    result.processingStatus = json::optional<QString>(j, "processingStatus");
    result.progress = json::optional<WorkflowProgressData>(j, "progress");
}

} // namespace keldra
