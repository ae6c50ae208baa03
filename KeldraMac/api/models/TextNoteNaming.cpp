#include "TextNoteNaming.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, TextNoteNaming& naming)
{
    naming.named = json::required<bool>(j, "named");
    naming.title = json::required<QString>(j, "title");
    naming.reason = json::optional<QString>(j, "reason");
}

} // namespace keldra
