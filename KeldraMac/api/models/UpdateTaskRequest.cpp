/*
 * Writes a task change, keeping "leave as it is" apart from "clear" for the priority and the due
 * date.
 */
#include "UpdateTaskRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// The outer optional says whether the field changes, the inner one holds the new text: an empty
// outer writes no key, an empty inner writes null.
void putClearable(json::Json& j, const char* key, const UpdateTaskRequest::ClearableText& value)
{
    if (!value)
        return;
    if (*value)
        json::put(j, key, **value);
    else
        j[key] = nullptr;
}

} // namespace

void to_json(json::Json& j, const UpdateTaskRequest& request)
{
    j = json::Json::object();
    json::put(j, "title", request.title);
    json::put(j, "status", request.status);
    putClearable(j, "priority", request.priority);
    putClearable(j, "dueDate", request.dueDate);
}

} // namespace keldra
