#include "actions/DurationText.h"

#include <QStringList>

namespace keldra {

QString durationText(std::int64_t minutes)
{
    QStringList parts;
    if (minutes >= 120)
        parts << QStringLiteral("%1 hours").arg(minutes / 60);
    else if (minutes >= 60)
        parts << QStringLiteral("1 hour");
    // Truncating division: the remainder of a negative length is negative.
    const std::int64_t rest = minutes % 60;
    if (rest == 1)
        parts << QStringLiteral("1 minute");
    else if (rest > 1 || parts.isEmpty())
        parts << QStringLiteral("%1 minutes").arg(rest);
    return parts.join(QLatin1Char(' '));
}

} // namespace keldra
