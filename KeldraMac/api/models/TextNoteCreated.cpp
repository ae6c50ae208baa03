#include "TextNoteCreated.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, TextNoteCreated& note)
{
    note.id = json::required<QString>(j, "id");
    note.title = json::required<QString>(j, "title");
    note.createdAt = json::required<QString>(j, "createdAt");
    note.created = json::required<bool>(j, "created");
}

} // namespace keldra
