#pragma once

#include "api/models/TranscriptSegmentDTO.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace keldra {

// Who speaks a transcript line: the microphone ("you") or the computer's audio ("others").
enum class TranscriptSpeaker { you, others };

// Exact labels only: "you" and "mic" are you; "other", "sys" and "system" are others; any other
// label, or none, is no speaker.
std::optional<TranscriptSpeaker> transcriptSpeaker(const std::optional<QString>& label);

// The segments' speaker groups: a group begins where a recognised label names another speaker
// than the one in force; unlabelled segments carry on the speaker before them. Segments before
// the first recognised label are in no group.
struct TranscriptGroups {
    std::set<int> groupStarts;
    std::set<int> groupEnds;
    // The speaker in force at each segment.
    std::vector<std::optional<TranscriptSpeaker>> kinds;
};

TranscriptGroups transcriptGroups(const std::vector<TranscriptSegmentDTO>& segments);

// A line shows its time and speaker mark where its group begins, and always outside any group.
bool showsTranscriptHeading(int at, const std::set<int>& groupStarts,
                            const std::vector<std::optional<TranscriptSpeaker>>& kinds);

// Where one line sits in its speaker group.
struct TranscriptLineShape {
    bool isFirst = false;
    std::optional<TranscriptSpeaker> groupKind;
    bool isGroupStart = false;
    bool isGroupEnd = false;
    bool showsHeading = false;

    bool operator==(const TranscriptLineShape&) const = default;
};

// The shape of the line at the position, from the groups of its transcript.
TranscriptLineShape transcriptLineShape(int at, const TranscriptGroups& groups);

// The transcript as plain text: segments a blank line apart, each group's first one prefixed
// "You: " or "Others: ".
QString speakerLabels(const std::vector<TranscriptSegmentDTO>& segments);

// "mm:ss" (minutes unbounded) or "hh:mm:ss" of whole seconds; a time that is negative or not a
// finite number shows as 0.
QString transcriptTimestamp(bool showsHours, double seconds);

// The positions of the segments whose text, or else speaker word ("You", "Speaker", "Unknown"),
// contains the query, ignoring case and accents. A blank query matches every segment.
std::vector<int> transcriptSegmentMatches(const std::vector<TranscriptSegmentDTO>& segments, const QString& query);

} // namespace keldra
