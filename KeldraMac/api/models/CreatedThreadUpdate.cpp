/*
 * Decodes the reply from exactly two keys; other keys are not looked at.
 */
#include "CreatedThreadUpdate.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, CreatedThreadUpdate& reply)
{
    reply.noteId = json::required<QString>(j, "noteId");
    reply.created = json::required<bool>(j, "created");
}

} // namespace keldra
