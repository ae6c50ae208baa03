/*
 * Reads the created task's id and title from the backend's JSON, looking at no other key.
 */
#include "StartedThreadAction.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, StartedThreadAction& action)
{
    action.taskId = json::required<QString>(j, "taskId");
    action.title = json::required<QString>(j, "title");
}

} // namespace keldra
