/*
 * Decodes one tool call; its texts are read directly, while input and output share a helper that
 * accepts two forms.
 */
#include "ToolUseItem.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

using ToolArguments = std::map<QString, AnyCodableValue>;

// An object is decoded as it stands; a text such as {"id": 3} is parsed first and then treated the
// same way. A missing key, an array or a number gives no value.
std::optional<ToolArguments> toolArgumentsFrom(const json::Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    // Declared outside the branch because source may point to it until the decode at the end.
    json::Json parsed;
    const json::Json* source = &*it;
    // Parsing runs with exceptions off, so malformed text yields a discarded value, which is not
    // an object and ends as no value.
    if (it->is_string()) {
        // The backend sometimes sends the arguments as serialized JSON.
        parsed = json::Json::parse(it->get_ref<const std::string&>(), nullptr, false);
        source = &parsed;
    }
    if (!source->is_object())
        return std::nullopt;
    return json::JsonCoder<ToolArguments>::decode(*source);
}

} // namespace

void from_json(const json::Json& j, ToolUseItem& item)
{
    item.tool = json::optional<QString>(j, "tool");
    item.toolCallId = json::optional<QString>(j, "toolCallId");
    item.functionName = json::optional<QString>(j, "functionName");
    item.status = json::optional<QString>(j, "status");
    item.error = json::optional<QString>(j, "error");
    item.errorMessage = json::optional<QString>(j, "errorMessage");
    item.input = toolArgumentsFrom(j, "input");
    item.output = toolArgumentsFrom(j, "output");
}

} // namespace keldra
