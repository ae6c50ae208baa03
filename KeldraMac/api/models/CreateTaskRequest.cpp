/*
 * Builds the JSON body for creating a task, starting from an empty object so that whatever the
 * caller's value held before is dropped.
 */
#include "CreateTaskRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const CreateTaskRequest& request)
{
    j = json::Json::object();
    json::put(j, "title", request.title);
    json::put(j, "priority", request.priority);
    json::put(j, "dueDate", request.dueDate);
    json::put(j, "memoryId", request.memoryId);
    json::put(j, "deliverable", request.deliverable);
    json::put(j, "origin", request.origin);
}

} // namespace keldra
