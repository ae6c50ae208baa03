#include "UpdateTaskRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const UpdateTaskRequest& request)
{
    j = json::Json::object();
    json::put(j, "title", request.title);
    json::put(j, "status", request.status);
    json::put(j, "priority", request.priority);
    json::put(j, "dueDate", request.dueDate);
}

} // namespace keldra
