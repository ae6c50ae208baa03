/*
 * Maps the two speakers to their raw texts and back. Matching is exact and case-sensitive, so
 * "Mic" or an empty text gives no speaker.
 */
#include "api/models/SourceSpeaker.h"

namespace keldra::source_speaker {

QString toRaw(SourceSpeaker speaker)
{
    return speaker == SourceSpeaker::mic ? QStringLiteral("mic") : QStringLiteral("sys");
}

std::optional<SourceSpeaker> fromRaw(const QString& raw)
{
    if (raw == QLatin1String("mic"))
        return SourceSpeaker::mic;
    if (raw == QLatin1String("sys"))
        return SourceSpeaker::sys;
    return std::nullopt;
}

} // namespace keldra::source_speaker
