#include "TemplateFieldValue.h"

#include "core/JsonCoder.h"

namespace keldra {

TemplateFieldValue TemplateFieldValue::string(QString text)
{
    TemplateFieldValue value;
    value.value_ = std::move(text);
    return value;
}

TemplateFieldValue TemplateFieldValue::array(std::vector<QString> items)
{
    TemplateFieldValue value;
    value.value_ = std::move(items);
    return value;
}

void from_json(const json::Json& j, TemplateFieldValue& value)
{
    try {
        value = TemplateFieldValue::array(json::JsonCoder<std::vector<QString>>::decode(j));
        return;
    } catch (const DecodingError&) {
    }
    try {
        value = TemplateFieldValue::string(json::JsonCoder<QString>::decode(j));
    } catch (const DecodingError&) {
        value = TemplateFieldValue::string(QString());
    }
}

void to_json(json::Json& j, const TemplateFieldValue& value)
{
    if (const auto* items = value.items())
        json::JsonCoder<std::vector<QString>>::encode(j, *items);
    else
        json::JsonCoder<QString>::encode(j, *value.text());
}

} // namespace keldra
