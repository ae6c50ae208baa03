#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra::meeting_json {

// The readers of stored JSON (a memory's meeting JSON, an asset's work summary) take a member only in
// its exact JSON kind, with no conversion between kinds: anything else counts as missing.

// The member when it is a string.
std::optional<QString> text(const json::Json& object, const char* key);
// The member when it is an object; none otherwise.
const json::Json* object(const json::Json& object, const char* key);

} // namespace keldra::meeting_json
