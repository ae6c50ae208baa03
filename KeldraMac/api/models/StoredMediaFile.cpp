/*
 * Converts the stored location of an audio file to and from JSON. Saved text is first parsed, then
 * decoded through the same from_json that reads a parsed object.
 */
#include "StoredMediaFile.h"

#include "core/JsonCoder.h"

namespace keldra {

std::optional<StoredMediaFile> StoredMediaFile::decoded(const std::optional<QString>& fromJSON)
{
    if (!fromJSON)
        return std::nullopt;
    try {
        // Parser and decoder both signal failure with DecodingError, so one catch covers them.
        return json::JsonCoder<StoredMediaFile>::decode(json::parse(fromJSON->toUtf8()));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

void from_json(const json::Json& j, StoredMediaFile& file)
{
    file.originalPath = json::required<QString>(j, "originalPath");
    file.url = json::required<QString>(j, "url");
}

void to_json(json::Json& j, const StoredMediaFile& file)
{
    j = json::Json::object();
    json::put(j, "originalPath", file.originalPath);
    json::put(j, "url", file.url);
}

} // namespace keldra
