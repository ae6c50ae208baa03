#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <vector>

namespace keldra {

// A pause of a recording: where it sits on the sample time line and when it happened.
struct SourcePause {
    qint64 atSample = 0;
    Timestamp wallStart;
    // For a pause still open when the anchor was taken: the time the anchor was taken.
    Timestamp wallEnd;

    bool operator==(const SourcePause&) const = default;
};

// An audio device as the recorder reports it.
struct SourceDevice {
    QString name;
    QString transport;

    bool operator==(const SourceDevice&) const = default;
};

// Ties a recording's sample time line to wall-clock time and names the devices in use. A snapshot:
// it holds the pauses up to the moment it was taken. Dates are written as internet date-times with
// milliseconds, in UTC.
struct SourceSessionAnchor {
    qint64 v = 1;
    Timestamp wallClockStart;
    qint64 sampleRate = 16000;
    qint64 frameMs = 50;
    std::vector<SourcePause> pauses;
    SourceDevice micDevice;
    SourceDevice outputRoute;
    QString micProcessing = QStringLiteral("none");

    bool operator==(const SourceSessionAnchor&) const = default;
};

void from_json(const json::Json& j, SourcePause& pause);
void to_json(json::Json& j, const SourcePause& pause);
void from_json(const json::Json& j, SourceDevice& device);
void to_json(json::Json& j, const SourceDevice& device);
// Every key is required.
void from_json(const json::Json& j, SourceSessionAnchor& anchor);
void to_json(json::Json& j, const SourceSessionAnchor& anchor);

} // namespace keldra
