#pragma once

#include "core/JsonFwd.h"

#include <QByteArray>

namespace keldra {

// One loudness byte per 50 ms frame for the microphone and the system audio, from `firstFrame` on.
// A byte b up to 180 is b/2 dB below full scale; 255 means no samples of that source arrived.
// JSON: {"i": firstFrame, "m": Base64 of mic, "s": Base64 of sys}.
struct SourceActivityFrames {
    qint64 firstFrame = 0;
    QByteArray mic;
    QByteArray sys;

    bool operator==(const SourceActivityFrames&) const = default;
};

// Text that is not valid Base64 reads as an empty list, not as an error.
void from_json(const json::Json& j, SourceActivityFrames& frames);
void to_json(json::Json& j, const SourceActivityFrames& frames);

} // namespace keldra
