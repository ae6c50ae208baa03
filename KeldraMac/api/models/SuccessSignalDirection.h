#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Thumbs up or down.
enum class SuccessSignalDirection { up, down };

namespace success_signal_direction {
QString toRaw(SuccessSignalDirection direction);
// Exact, case-sensitive match; any other string is no value.
std::optional<SuccessSignalDirection> fromRaw(const QString& raw);
} // namespace success_signal_direction

// Decodes from its raw value; any other string or a non-string fails.
void from_json(const json::Json& j, SuccessSignalDirection& direction);

} // namespace keldra
