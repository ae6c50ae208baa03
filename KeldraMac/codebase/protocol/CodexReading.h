#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The state of the Codex program as the service found it.

struct CodexReading {
    std::optional<QString> version;
    bool ready;

    bool operator==(const CodexReading&) const = default;
};
void from_json(const json::Json& j, CodexReading& value);
void to_json(json::Json& j, const CodexReading& value);

} // namespace keldra
