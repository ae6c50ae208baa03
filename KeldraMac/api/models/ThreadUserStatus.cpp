/*
 * Finds a user status by its text in a table that pairs each value with its spelling.
 */
#include "ThreadUserStatus.h"

namespace keldra::thread_user_status {

namespace {
// A status left out of this table cannot be read: its text gives no value, which the decoding of
// ThreadMoveResult then turns into unset.
constexpr std::pair<ThreadUserStatus, const char*> names[] = {
    {ThreadUserStatus::unset, "unset"},         {ThreadUserStatus::action, "action"},
    {ThreadUserStatus::resolved, "resolved"},   {ThreadUserStatus::dismissed, "dismissed"},
    {ThreadUserStatus::reported, "reported"},
};
} // namespace

std::optional<ThreadUserStatus> fromRaw(const QString& raw)
{
    for (const auto& [value, name] : names) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace keldra::thread_user_status
