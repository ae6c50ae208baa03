#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The list a Thread sits in.
enum class ThreadListSection { action, other, resolved };

namespace thread_list_section {
inline constexpr ThreadListSection allCases[] = {ThreadListSection::action, ThreadListSection::other,
                                                 ThreadListSection::resolved};
QString toRaw(ThreadListSection section);
// Exact, case-sensitive match; any other string is no value.
std::optional<ThreadListSection> fromRaw(const QString& raw);
} // namespace thread_list_section

// Decodes from a string: "action" and "resolved" as themselves, any other text as other, so that
// a section the backend adds later still files the Thread somewhere. A non-string fails.
void from_json(const json::Json& j, ThreadListSection& section);

} // namespace keldra
