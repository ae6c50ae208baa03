#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The user's own verdict on a Thread.
enum class ThreadUserStatus { unset, action, resolved, dismissed, reported };

namespace thread_user_status {
// Exact, case-sensitive match; any other string is no value.
std::optional<ThreadUserStatus> fromRaw(const QString& raw);
} // namespace thread_user_status

} // namespace keldra
