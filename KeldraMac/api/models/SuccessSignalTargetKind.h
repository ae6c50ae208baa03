#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// What a success signal is aimed at.
enum class SuccessSignalTargetKind { timelineEvent, action, draft, update };

namespace success_signal_target_kind {
QString toRaw(SuccessSignalTargetKind kind);
// Exact, case-sensitive match; any other string is no value.
std::optional<SuccessSignalTargetKind> fromRaw(const QString& raw);
} // namespace success_signal_target_kind

// Decodes from its raw value; any other string or a non-string fails.
void from_json(const json::Json& j, SuccessSignalTargetKind& kind);

} // namespace keldra
