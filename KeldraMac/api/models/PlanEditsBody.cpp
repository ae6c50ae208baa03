/*
 * Writes plan edits as JSON, leaving header and steps to their own writers.
 */
#include "PlanEditsBody.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const PlanEditsBody& body)
{
    j = json::Json::object();
    json::put(j, "header", body.header);
    json::put(j, "steps", body.steps);
}

} // namespace keldra
