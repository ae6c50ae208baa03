/*
 * Turns labelled segments into speaker groups and derives from them the headings, line shapes and
 * plain text of a transcript; it also formats times and searches segments. transcriptGroups does
 * the central pass, and transcriptLineShape and speakerLabels read its result by segment index, so
 * the groups must be computed again when the segments change.
 */
#include "recording/TranscriptLines.h"

#include "core/TextSearch.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace keldra {

std::optional<TranscriptSpeaker> transcriptSpeaker(const std::optional<QString>& label)
{
    if (!label)
        return std::nullopt;
    if (*label == u"you" || *label == u"mic")
        return TranscriptSpeaker::you;
    if (*label == u"other" || *label == u"sys" || *label == u"system")
        return TranscriptSpeaker::others;
    return std::nullopt;
}

// For example, the labels none, you, mic, other, none give the kinds none, you, you, others,
// others, with starts at 1 and 3 and ends at 2 and 4.
TranscriptGroups transcriptGroups(const std::vector<TranscriptSegmentDTO>& segments)
{
    TranscriptGroups groups;
    std::optional<TranscriptSpeaker> current;
    const int count = int(segments.size());
    for (int i = 0; i < count; ++i) {
        const std::optional<TranscriptSpeaker> speaker = transcriptSpeaker(segments[std::size_t(i)].speaker);
        if (speaker && speaker != current) {
            groups.groupStarts.insert(i);
            current = speaker;
        }
        groups.kinds.push_back(current);
    }
    // Needs a second pass, because a segment ends its group only if the next one starts another or
    // there is no next one. Segments before the first group have no kind and so never count as an
    // end.
    for (int i = 0; i < count; ++i) {
        if (groups.kinds[std::size_t(i)] && (i == count - 1 || groups.groupStarts.contains(i + 1)))
            groups.groupEnds.insert(i);
    }
    return groups;
}

bool showsTranscriptHeading(int at, const std::set<int>& groupStarts,
                            const std::vector<std::optional<TranscriptSpeaker>>& kinds)
{
    return groupStarts.contains(at) || (at >= 0 && at < int(kinds.size()) && !kinds[std::size_t(at)]);
}

// An index outside the transcript throws std::out_of_range from at(), -1 included, since it turns
// into a huge unsigned value.
TranscriptLineShape transcriptLineShape(int at, const TranscriptGroups& groups)
{
    return {at == 0, groups.kinds.at(std::size_t(at)), groups.groupStarts.contains(at), groups.groupEnds.contains(at),
            showsTranscriptHeading(at, groups.groupStarts, groups.kinds)};
}

QString speakerLabels(const std::vector<TranscriptSegmentDTO>& segments)
{
    const TranscriptGroups groups = transcriptGroups(segments);
    QStringList pieces;
    for (int i = 0; i < int(segments.size()); ++i) {
        const std::optional<TranscriptSpeaker>& kind = groups.kinds[std::size_t(i)];
        const QString& text = segments[std::size_t(i)].text;
        if (groups.groupStarts.contains(i) && kind)
            pieces.append((*kind == TranscriptSpeaker::you ? QStringLiteral("You") : QStringLiteral("Others"))
                          + QStringLiteral(": ") + text);
        else
            pieces.append(text);
    }
    return pieces.join(QStringLiteral("\n\n"));
}

QString transcriptTimestamp(bool showsHours, double seconds)
{
    // Capped well past any recording, so that the cast stays defined.
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? qint64(std::min(seconds, 1e12)) : 0;
    // For 3725.9 seconds the total is 3725, shown as "01:02:05" with hours and as "62:05" without.
    if (showsHours)
        return QString::asprintf("%02lld:%02lld:%02lld", total / 3600, total % 3600 / 60, total % 60);
    return QString::asprintf("%02lld:%02lld", total / 60, total % 60);
}

namespace {

// The word a search finds a segment's speaker by; only these two exact labels are named.
QString transcriptSpeakerWord(const std::optional<QString>& label)
{
    // A missing label equals neither word, and "mic", though transcriptSpeaker reads it as you, is
    // found by "Unknown".
    if (label == u"you")
        return QStringLiteral("You");
    if (label == u"other")
        return QStringLiteral("Speaker");
    return QStringLiteral("Unknown");
}

} // namespace

std::vector<int> transcriptSegmentMatches(const std::vector<TranscriptSegmentDTO>& segments, const QString& query)
{
    const TextSearch search(query);
    std::vector<int> positions;
    for (int i = 0; i < int(segments.size()); ++i) {
        const TranscriptSegmentDTO& segment = segments[std::size_t(i)];
        // One test covers both, so a segment that matches by its text and by its speaker is still
        // listed once.
        if (search.matches(segment.text) || search.matches(transcriptSpeakerWord(segment.speaker)))
            positions.push_back(i);
    }
    return positions;
}

} // namespace keldra
