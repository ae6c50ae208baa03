/*
 * Reads and writes the body that carries a memory's notes; a body without that member fails to
 * decode.
 */
#include "NotesUpdateRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, NotesUpdateRequest& request)
{
    request.notes = json::required<QString>(j, "notes");
}

void to_json(json::Json& j, const NotesUpdateRequest& request)
{
    j = json::Json::object();
    json::put(j, "notes", request.notes);
}

} // namespace keldra
