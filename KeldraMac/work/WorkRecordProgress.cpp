/*
 * Reads a progress column's JSON text into optional strings, treating unusable input as absent.
 */
#include "work/WorkRecordProgress.h"

#include <nlohmann/json.hpp>

namespace keldra {

std::optional<QString> nonEmptyString(const json::Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    const std::string& text = value->get_ref<const std::string&>();
    if (text.empty())
        return std::nullopt;
    return QString::fromStdString(text);
}

std::optional<WorkRecordProgress> WorkRecordProgress::fromJson(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // is not an object and so ends at the next check.
    const json::Json parsed = json::Json::parse(text->toStdString(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    const auto field = [&](const char* key) {
        const auto found = parsed.find(key);
        // A missing key is passed on as null, which nonEmptyString() reads as none.
        return nonEmptyString(found == parsed.end() ? nullptr : &*found);
    };
    return WorkRecordProgress{field("phase"), field("stage"), field("toolName"), field("workerLabel"), field("question")};
}

} // namespace keldra
