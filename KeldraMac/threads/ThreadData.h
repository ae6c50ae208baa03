#pragma once

#include "core/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace keldra {

// The Thread's "data" column read as a JSON object; none when absent, not JSON or not an object.
std::optional<json::Json> threadDataObject(const std::optional<QString>& text);

// The trimmed headline of the data's current status; none when missing, blank, or the status is
// the one the user dismissed (same "state" and "asOf" as "statusDismissal").
std::optional<QString> threadStatusHeadline(const std::optional<json::Json>& data);

// The data's own "icon", trimmed, when the icon set has it.
std::optional<QString> threadDataIcon(const std::optional<json::Json>& data);

} // namespace keldra
