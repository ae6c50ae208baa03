/*
 * Writes header edits as a JSON object, which is empty, not null, when no field is set.
 */
#include "PlanHeaderEdits.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const PlanHeaderEdits& edits)
{
    j = json::Json::object();
    json::put(j, "context", edits.context);
    json::put(j, "importance", edits.importance);
    json::put(j, "costOfInaction", edits.costOfInaction);
}

} // namespace keldra
