/*
 * Reads and writes a capture input whose JSON type alone tells the two alternatives apart. No tag
 * is written, so a text must stay a string and a person an object for a value to read back as what
 * it was.
 */
#include "CaptureInputValue.h"

#include "core/JsonCoder.h"

namespace keldra {

QString CaptureInputValue::trimmedText() const
{
    if (const auto* person = std::get_if<CapturePerson>(&value))
        return person->name.trimmed();
    // The variant has two alternatives, so a value that is not a person holds the text.
    return std::get<QString>(value).trimmed();
}

void from_json(const json::Json& j, CapturePerson& person)
{
    person.name = json::required<QString>(j, "name");
    person.email = json::optional<QString>(j, "email");
}

void to_json(json::Json& j, const CapturePerson& person)
{
    j = json::Json::object();
    json::put(j, "name", person.name);
    json::put(j, "email", person.email);
}

void from_json(const json::Json& j, CaptureInputValue& input)
{
    if (j.is_string())
        input.value = json::JsonCoder<QString>::decode(j);
    else
        input.value = json::JsonCoder<CapturePerson>::decode(j);
}

void to_json(json::Json& j, const CaptureInputValue& input)
{
    // The visited type selects the coder, so another alternative would need a JsonCoder of its
    // own.
    std::visit([&j](const auto& value) { json::JsonCoder<std::decay_t<decltype(value)>>::encode(j, value); },
               input.value);
}

} // namespace keldra
