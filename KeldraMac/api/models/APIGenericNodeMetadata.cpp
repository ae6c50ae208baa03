#include "APIGenericNodeMetadata.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// A string as it is, an integer in decimal, another number in its shortest round-trip form,
// a boolean as "true" or "false".
std::optional<QString> scalarText(const json::Json& value)
{
    if (value.is_string())
        return json::JsonCoder<QString>::decode(value);
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (!value.is_number())
        return std::nullopt;
    try {
        return QString::number(json::JsonCoder<qint64>::decode(value));
    } catch (const DecodingError&) {
        return QString::fromStdString(json::Json(value.get<double>()).dump());
    }
}

} // namespace

void from_json(const json::Json& j, APIGenericNodeMetadata& metadata)
{
    if (!j.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    metadata.fields.clear();
    for (const auto& [key, value] : j.items()) {
        if (auto text = scalarText(value))
            metadata.fields.insert_or_assign(QString::fromStdString(key), *text);
    }
}

} // namespace keldra
