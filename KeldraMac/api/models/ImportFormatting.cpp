/*
 * Turns import values into text for display: a length in seconds into clock form, and a draft's
 * phase into a short progress line.
 */
#include "ImportFormatting.h"

#include "ImportDraft.h"

#include <cmath>

namespace keldra {

QString formatDuration(double seconds)
{
    // Must come before the cast below, since converting NaN or infinity to an integer is
    // undefined.
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    // Fractions are dropped, not rounded: 3599.9 gives "59:59" and 3725.9 gives "1:02:05". The
    // leading part is not padded, so 75 gives "1:15".
    const auto s = static_cast<qint64>(std::floor(seconds));
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (s < 3600)
        return QString::number(s / 60) + QLatin1Char(':') + two(s % 60);
    return QString::number(s / 3600) + QLatin1Char(':') + two((s % 3600) / 60) + QLatin1Char(':') + two(s % 60);
}

QString importStageText(const ImportDraft& draft)
{
    // A missing phase becomes empty text, matches nothing below and ends at "Preparing…", as does
    // an unfamiliar one. The draft's state is not consulted.
    const QString phase = draft.phase.value_or(QString());
    if (phase == QLatin1String("queued"))
        return QStringLiteral("Waiting to start…");
    if (phase == QLatin1String("chunking"))
        return QStringLiteral("Reading the recording…");
    if (phase == QLatin1String("transcribing")) {
        if (!draft.progressPct)
            return QStringLiteral("Transcribing…");
        return QStringLiteral("Transcribing… ") + QString::number(*draft.progressPct) + QLatin1Char('%');
    }
    if (phase == QLatin1String("parsing"))
        return QStringLiteral("Reading the file…");
    if (phase == QLatin1String("uploading"))
        return QStringLiteral("Uploading…");
    return QStringLiteral("Preparing…");
}

} // namespace keldra
