#pragma once

#include "AnyCodableValue.h"

#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

// One tool call made while an answer was produced.
struct ToolUseItem {
    std::optional<QString> tool;
    std::optional<QString> toolCallId;
    std::optional<QString> functionName; // preferred over `tool` for labels
    std::optional<std::map<QString, AnyCodableValue>> input;
    std::optional<std::map<QString, AnyCodableValue>> output;
    std::optional<QString> status;
    std::optional<QString> error;
    std::optional<QString> errorMessage;

    bool operator==(const ToolUseItem&) const = default;
};

// The texts are strict. `input` and `output` are an object, or a text holding a JSON object;
// anything else leaves them absent and never fails the item.
void from_json(const json::Json& j, ToolUseItem& item);

} // namespace keldra
