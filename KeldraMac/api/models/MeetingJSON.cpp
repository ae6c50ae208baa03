/*
 * Looks up members of stored JSON and gives nothing for a wrong shape: each reader checks for an
 * object, then the key, then the value's kind.
 */
#include "MeetingJSON.h"

#include "core/JsonCoder.h"

namespace keldra::meeting_json {

std::optional<QString> text(const json::Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

const json::Json* object(const json::Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    // Points into the caller's JSON, so it must not outlive it.
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

} // namespace keldra::meeting_json
