#pragma once

#include <QString>

#include <optional>

namespace keldra {

// Who spoke a stretch of a recording: the user's microphone or the computer's audio output (the
// other participants). Raw values "mic" and "sys".
enum class SourceSpeaker { mic, sys };

namespace source_speaker {
QString toRaw(SourceSpeaker speaker);
std::optional<SourceSpeaker> fromRaw(const QString& raw);
} // namespace source_speaker

} // namespace keldra
