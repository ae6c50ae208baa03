/*
 * Maps the platform to its wire string and back, and has the JSON functions use that same mapping.
 * Unknown text is an empty optional from fromRaw and a DecodingError from from_json.
 */
#include "ChatSkillPlatform.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace chat_skill_platform {

QString toRaw(ChatSkillPlatform platform)
{
    return platform == ChatSkillPlatform::mac ? QStringLiteral("mac") : QStringLiteral("iphone");
}

std::optional<ChatSkillPlatform> fromRaw(const QString& raw)
{
    // A new platform must be added both here and to toRaw, or its text would not be recognised.
    for (auto platform : {ChatSkillPlatform::mac, ChatSkillPlatform::iphone}) {
        if (raw == toRaw(platform))
            return platform;
    }
    return std::nullopt;
}

} // namespace chat_skill_platform

void from_json(const json::Json& j, ChatSkillPlatform& platform)
{
    const auto value = chat_skill_platform::fromRaw(json::JsonCoder<QString>::decode(j));
    if (!value)
        throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot initialize ChatSkillPlatform from invalid String value"));
    // Assigned only after the check, so a failed decode leaves the target unchanged.
    platform = *value;
}

void to_json(json::Json& j, ChatSkillPlatform platform)
{
    json::JsonCoder<QString>::encode(j, chat_skill_platform::toRaw(platform));
}

} // namespace keldra
