#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Readers of a chart render's JSON values; a value of another kind gives none.
std::optional<double> renderJsonNumber(const json::Json& value);
// A number truncated toward zero; none when it is not finite or beyond 64 bits.
std::optional<qint64> renderJsonInteger(const json::Json& value);
std::optional<QString> renderJsonText(const json::Json& value);
// The member's value, or null when the object lacks it or is no object.
const json::Json& renderJsonMember(const json::Json& object, const char* key);

} // namespace keldra
