#include "recording/RecordingSilenceAlert.h"

namespace keldra {

QString RecordingSilenceAlert::toRaw(Warning warning)
{
    return warning == Warning::noSpeech ? QStringLiteral("noSpeech") : QStringLiteral("timeLimit");
}

std::optional<RecordingSilenceAlert::Warning> RecordingSilenceAlert::fromRaw(const QString& raw)
{
    if (raw == QLatin1String("noSpeech"))
        return Warning::noSpeech;
    if (raw == QLatin1String("timeLimit"))
        return Warning::timeLimit;
    return std::nullopt;
}

} // namespace keldra
