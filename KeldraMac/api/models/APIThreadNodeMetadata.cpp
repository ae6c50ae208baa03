/*
 * Picks the payload for a node's metadata by trying decoders in turn, where a DecodingError counts
 * as no match and lets the next one run.
 */
#include "APIThreadNodeMetadata.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {

template <class T>
std::optional<APIThreadNodeMetadata> attempt(const json::Json& value)
{
    try {
        return APIThreadNodeMetadata(json::JsonCoder<T>::decode(value));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

bool hasText(const json::Json& value, const char* key)
{
    // Missing metadata arrives as null, so the object check comes before the key lookup.
    return value.is_object() && SafeDecode::tolerant<QString>(value, key).has_value();
}

} // namespace

APIThreadNodeMetadata APIThreadNodeMetadata::decode(const json::Json& value, const QString& typeHint)
{
    std::optional<APIThreadNodeMetadata> hinted;
    if (typeHint == QLatin1String("email"))
        hinted = attempt<APIEmailMetadata>(value);
    else if (typeHint == QLatin1String("transcript"))
        hinted = attempt<APIFileMetadata>(value);
    if (hinted)
        return *hinted;

    const bool emailLike = hasText(value, ProbeKeys::from) || hasText(value, ProbeKeys::subject);
    const bool fileLike = hasText(value, ProbeKeys::fileName);
    // E-mail goes first: without a usable hint, an object with both "subject" and "file_name"
    // becomes a file only if the e-mail decode fails.
    if (emailLike) {
        if (auto email = attempt<APIEmailMetadata>(value))
            return *email;
    }
    if (fileLike) {
        if (auto file = attempt<APIFileMetadata>(value))
            return *file;
    }
    return attempt<APIGenericNodeMetadata>(value).value_or(APIThreadNodeMetadata());
}

} // namespace keldra
