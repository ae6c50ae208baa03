#pragma once

#include "api/models/ImportDraft.h"

#include <optional>
#include <vector>

namespace keldra {

// The timed lines of a subtitle (WebVTT, SubRip) or other text with cue timing lines, in cue order,
// a leading "Name:" split off as the speaker. What cannot be read is skipped; never fails.
std::vector<ImportLine> parseImportLines(const QString& text);

// Seconds of "1:02:03,5" or "00:04.250"; none unless two or three plain decimal pieces.
std::optional<double> parseCueTimestamp(const QString& timestamp);

} // namespace keldra
