#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One timed piece of a chunk's transcript.
struct TranscriptSegment {
    QString text;
    double start = 0;
    std::optional<double> end;

    bool operator==(const TranscriptSegment&) const = default;
};

// Lines "[hh:mm:ss(.fff) - hh:mm:ss(.fff)] text" keep their times; any other non-blank line is one
// segment at the chunk's start without an end. In text order.
std::vector<TranscriptSegment> parseTranscriptSegments(const QString& text, double chunkStart);
// "h:m:s(.f)" to seconds; 0 for any other shape.
double parseTimestamp(const QString& text);
// "HH:MM:SS.mmm", hours unbounded, fractions truncated; negative or NaN as 0.
QString transcriptTimestampText(double seconds);
// "yyyy-MM-dd HH:mm:ss.SSS" in UTC, as local rows store times.
QString databaseTimestampText(Timestamp date);

} // namespace keldra
