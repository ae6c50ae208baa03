#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The list a Thread sits in.
enum class ThreadListSection { action, other, resolved };

namespace thread_list_section {
QString toRaw(ThreadListSection section);
// Exact, case-sensitive match; any other string is no value.
std::optional<ThreadListSection> fromRaw(const QString& raw);
} // namespace thread_list_section

// Decodes from its wire string; any other string or a non-string fails.
void from_json(const json::Json& j, ThreadListSection& section);

} // namespace keldra
