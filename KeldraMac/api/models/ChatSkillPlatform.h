#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The device that asks for skills.
enum class ChatSkillPlatform { mac, iphone };

namespace chat_skill_platform {
QString toRaw(ChatSkillPlatform platform);
// Exact, case-sensitive match; any other string is no platform.
std::optional<ChatSkillPlatform> fromRaw(const QString& raw);
} // namespace chat_skill_platform

// Decodes from its raw value; any other string or a non-string fails.
void from_json(const json::Json& j, ChatSkillPlatform& platform);
void to_json(json::Json& j, ChatSkillPlatform platform);

} // namespace keldra
