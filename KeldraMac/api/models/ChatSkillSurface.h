#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Where the compose box that asks for skills sits.
enum class ChatSkillSurface { chat, document };

namespace chat_skill_surface {
QString toRaw(ChatSkillSurface surface);
// Exact, case-sensitive match; any other string is no surface.
std::optional<ChatSkillSurface> fromRaw(const QString& raw);
} // namespace chat_skill_surface

// Decodes from its raw value; any other string or a non-string fails.
void from_json(const json::Json& j, ChatSkillSurface& surface);
void to_json(json::Json& j, ChatSkillSurface surface);

} // namespace keldra
