/*
 * Words an age in the largest fitting unit, rounded down, with days as the largest.
 */
#include "core/RelativeAgeText.h"

namespace keldra {

QString relativeAgeText(const std::optional<Timestamp>& time, Timestamp now)
{
    if (!time)
        return QStringLiteral("a while ago");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *time).count();
    // A time after now gives a negative count and lands here too.
    if (seconds < 120)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QStringLiteral("%1 min ago").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1 h ago").arg(seconds / 3600);
    // 172799 seconds, one short of two days, still gives 1.
    const auto days = seconds / 86400;
    return days == 1 ? QStringLiteral("1 day ago") : QStringLiteral("%1 days ago").arg(days);
}

} // namespace keldra
