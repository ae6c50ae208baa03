#pragma once

#include <QString>

namespace keldra {

struct ImportDraft;

// A playback time or length: "m:ss" below an hour, then "h:mm:ss". Negative and non-finite
// values read as "0:00".
QString formatDuration(double seconds);

// What the backend is doing with a draft it is preparing, from its phase and percent.
QString importStageText(const ImportDraft& draft);

} // namespace keldra
