/*
 * Decodes the two ids of a rewrite, failing if either is missing.
 */
#include "DraftRewriteResult.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, DraftRewriteResult& result)
{
    result.taskId = json::required<QString>(j, "taskId");
    result.actionId = json::required<QString>(j, "actionId");
}

} // namespace keldra
