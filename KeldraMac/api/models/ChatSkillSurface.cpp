/*
 * Maps a chat skill surface to its raw text and back, and builds the JSON coding on that pair, so
 * the spellings live in toRaw alone.
 */
#include "ChatSkillSurface.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace chat_skill_surface {

QString toRaw(ChatSkillSurface surface)
{
    return surface == ChatSkillSurface::chat ? QStringLiteral("chat") : QStringLiteral("document");
}

std::optional<ChatSkillSurface> fromRaw(const QString& raw)
{
    // A new enumerator must join this list and toRaw, whose fallback would otherwise write it as
    // "document".
    for (auto surface : {ChatSkillSurface::chat, ChatSkillSurface::document}) {
        if (raw == toRaw(surface))
            return surface;
    }
    return std::nullopt;
}

} // namespace chat_skill_surface

void from_json(const json::Json& j, ChatSkillSurface& surface)
{
    const auto value = chat_skill_surface::fromRaw(json::JsonCoder<QString>::decode(j));
    if (!value)
        throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot initialize ChatSkillSurface from invalid String value"));
    // Assigned only after a match, so a failed decode leaves surface as it was.
    surface = *value;
}

void to_json(json::Json& j, ChatSkillSurface surface)
{
    json::JsonCoder<QString>::encode(j, chat_skill_surface::toRaw(surface));
}

} // namespace keldra
