// Transcript segments from the stored forms, the speaker breakdown, the tone, and the error texts.

#include "memories/MemoryDetailViewModel.h"

#include "api/APIError.h"
#include "api/models/WorkflowProgressData.h"
#include "core/JsonCoder.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace keldra {

namespace {

// Two seconds or more between captions start a new segment.
constexpr double captionMergeGap = 2.0;

// A missing key, a null or a number stored as text gives none instead of 0, so a segment with no
// time stays distinct from one that starts at 0.
std::optional<double> segmentNumber(const json::Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

// Moves two indexes inward over spaces and tabs; other white space, such as a line break, stays.
// For "  hi\t" start stops at 2 and end at 4, which leaves "hi". In a text of blanks start runs up
// to end and the result is empty.
QString captionTrimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Reads captions of the form "[00:00:01.500 --> 00:00:03.000] Hello", which gives 1.5, 3 and
// "Hello". A line of another form is dropped without an error, so the result can be shorter than
// the input.
std::vector<MemoryDetailViewModel::RawLine> matchRawLines(const std::vector<QString>& lines)
{
    static const QString pattern = QStringLiteral(
        R"(^\[(\d{2}:\d{2}:\d{2}\.\d{3})\s*-->\s*(\d{2}:\d{2}:\d{2}\.\d{3})\]\s*(.*))");
    const QRegularExpression expression(pattern);
    std::vector<MemoryDetailViewModel::RawLine> matched;
    if (!expression.isValid())
        return matched;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = expression.match(line);
        if (!match.hasMatch())
            continue;
        QString text = captionTrimmed(match.captured(3));
        // A caption without words is dropped here, before parseRawLines measures gaps, so it
        // neither opens a segment nor extends the one before it.
        if (text.isEmpty())
            continue;
        matched.push_back({MemoryDetailViewModel::parseTimestamp(match.captured(1)),
                           MemoryDetailViewModel::parseTimestamp(match.captured(2)), std::move(text)});
    }
    return matched;
}

// Expects the labels that speakerLabel produces, not the channel names "mic" and "sys". A segment
// without a speaker, as parseRawLines builds them, counts as "Unknown".
QString breakdownLabel(const std::optional<QString>& speaker)
{
    if (speaker == QStringLiteral("you"))
        return QStringLiteral("You");
    if (speaker == QStringLiteral("other"))
        return QStringLiteral("Speaker");
    return QStringLiteral("Unknown");
}

// The one classification behind tone, toneLabel and toneScore, which keeps the symbol, the text
// and the number in agreement.
enum class SummaryTone { positive, negative, neutral };

// Ignores case, so "Positive" and "POSITIVE" are the same. A missing detail, a missing sentiment
// and a word other than the two compared here are neutral.
SummaryTone summaryTone(const std::optional<MemoryDetailResponse>& detail)
{
    if (!detail || !detail->summary.sentiment)
        return SummaryTone::neutral;
    const QString sentiment = detail->summary.sentiment->toLower();
    if (sentiment == QLatin1String("positive"))
        return SummaryTone::positive;
    if (sentiment == QLatin1String("negative"))
        return SummaryTone::negative;
    return SummaryTone::neutral;
}

} // namespace

// Checks the type of a field before reading it, because get throws on a mismatch. {"speaker":
// "mic", "startSeconds": 3} gives the speaker "you", a start of 3 and no end. The speaker is set
// even when the object has none; it then reads "unknown".
TranscriptSegmentDTO MemoryDetailViewModel::transcriptSegment(const json::Json& object)
{
    TranscriptSegmentDTO segment;
    const auto speaker = object.find("speaker");
    segment.speaker = speakerLabel(speaker != object.end() && speaker->is_string()
                                       ? std::optional(QString::fromStdString(speaker->get<std::string>()))
                                       : std::nullopt);
    segment.startSeconds = segmentNumber(object, "startSeconds");
    segment.endSeconds = segmentNumber(object, "endSeconds");
    if (const auto text = object.find("text"); text != object.end() && text->is_string())
        segment.text = QString::fromStdString(text->get<std::string>());
    return segment;
}

// Joins neighbouring captions into longer segments without a speaker. Captions at 0 to 2, 3.5 to 5
// and 7 to 8 seconds give two segments: the first gap is 1.5, so they merge into 0 to 5; the next
// is exactly 2, which is not below captionMergeGap, so 7 to 8 stands alone.
std::vector<TranscriptSegmentDTO> MemoryDetailViewModel::parseRawLines(const std::vector<QString>& lines)
{
    std::vector<TranscriptSegmentDTO> segments;
    std::optional<RawLine> current;
    // Moves the text out of the line, so current must be overwritten or left alone afterwards.
    // Both callers below do so.
    const auto close = [&segments](RawLine& line) {
        segments.push_back({std::nullopt, line.start, line.end, std::move(line.text)});
    };
    for (RawLine& line : matchRawLines(lines)) {
        // The gap runs from the end of the last caption merged, not from the segment's start, so a
        // long run of close captions stays one segment. Overlapping captions have a negative gap
        // and merge too.
        if (current && line.start - current->end < captionMergeGap) {
            current->text += QLatin1Char(' ');
            current->text += line.text;
            current->end = line.end;
            continue;
        }
        if (current)
            close(*current);
        current = std::move(line);
    }
    // The loop closes a segment when the next one begins, so the last is still open here. Without
    // this step the end of the transcript would be lost.
    if (current)
        close(*current);
    return segments;
}

// "01:02:03.500" gives 1 * 3600 + 2 * 60 + 3.5 = 3723.5 seconds. A text without exactly three
// non-empty pieces gives 0, and a piece that is not a number adds nothing.
double MemoryDetailViewModel::parseTimestamp(const QString& text)
{
    const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return 0;
    constexpr double scales[] = {3600, 60, 1};
    double total = 0;
    for (qsizetype i = 0; i < 3; ++i) {
        bool ok = false;
        const double value = pieces[i].toDouble(&ok);
        if (ok)
            total += value * scales[i];
    }
    return total;
}

// breakdownLabel compares against "you" and "other", so a change to these words must be made there
// as well or the shares fall under "Unknown".
QString MemoryDetailViewModel::speakerLabel(const std::optional<QString>& channel)
{
    if (channel == QStringLiteral("mic"))
        return QStringLiteral("you");
    if (channel == QStringLiteral("sys"))
        return QStringLiteral("other");
    return QStringLiteral("unknown");
}

// Returns a copy, so a caller can change the list without touching detail_. A missing detail,
// transcript or segment list looks the same as an empty one.
std::vector<TranscriptSegmentDTO> MemoryDetailViewModel::transcriptSegments() const
{
    if (!detail_ || !detail_->transcript || !detail_->transcript->segments)
        return {};
    return *detail_->transcript->segments;
}

QString MemoryDetailViewModel::transcriptText() const
{
    if (!detail_ || !detail_->transcript || !detail_->transcript->segments)
        return {};
    QStringList texts;
    for (const TranscriptSegmentDTO& segment : *detail_->transcript->segments)
        texts.append(segment.text);
    return texts.join(u' ').trimmed();
}

// Shares count segments, not speaking time: one long segment weighs as much as one short one. Two
// segments of "you" and one of "other" give 66 and 33 percent.
std::vector<MemoryDetailViewModel::SpeakerShare> MemoryDetailViewModel::speakerBreakdown() const
{
    if (!detail_ || !detail_->transcript || !detail_->transcript->segments || detail_->transcript->segments->empty())
        return {};
    const std::vector<TranscriptSegmentDTO>& segments = *detail_->transcript->segments;
    std::map<QString, int> counts;
    for (const TranscriptSegmentDTO& segment : segments)
        ++counts[breakdownLabel(segment.speaker)];
    const int total = static_cast<int>(segments.size());
    std::vector<SpeakerShare> shares;
    // The division rounds down, and a speaker who is present shows at least 1: 1 of 300 segments
    // would be 0. The shares therefore need not add up to 100.
    for (const auto& [label, count] : counts)
        shares.push_back({label, std::max(1, count * 100 / total)});
    // The map yields the labels in alphabetical order and the stable sort keeps it for equal
    // shares, so at 50 to 50 "Speaker" comes before "You".
    std::stable_sort(shares.begin(), shares.end(),
                     [](const SpeakerShare& a, const SpeakerShare& b) { return a.percent > b.percent; });
    return shares;
}

QString MemoryDetailViewModel::tone() const
{
    switch (summaryTone(detail_)) {
    case SummaryTone::positive:
        return QString::fromUcs4(U"\U0001F60A");
    case SummaryTone::negative:
        return QString::fromUcs4(U"\U0001F61E");
    case SummaryTone::neutral:
        break;
    }
    return QString::fromUcs4(U"\U0001F610");
}

// Shows the stored word itself, not its SummaryTone: "mixed" reads "Mixed" here while toneLabel
// treats it as neutral. Letters after the first keep their case.
QString MemoryDetailViewModel::sentimentLabel() const
{
    if (!detail_ || !detail_->summary.sentiment || detail_->summary.sentiment->isEmpty())
        return QStringLiteral("Neutral");
    const QString& sentiment = *detail_->summary.sentiment;
    // A character outside the basic plane takes two UTF-16 units, and half of such a pair has no
    // capital form, so both are raised together.
    const qsizetype first = sentiment.at(0).isHighSurrogate() && sentiment.size() > 1 ? 2 : 1;
    return sentiment.left(first).toUpper() + sentiment.mid(first);
}

QString MemoryDetailViewModel::toneLabel() const
{
    switch (summaryTone(detail_)) {
    case SummaryTone::positive:
        return QStringLiteral("Upbeat & engaged");
    case SummaryTone::negative:
        return QStringLiteral("Concerned & critical");
    case SummaryTone::neutral:
        break;
    }
    return QStringLiteral("Calm & focused");
}

// A fixed number for the class of sentiment; nothing is measured from the transcript.
double MemoryDetailViewModel::toneScore() const
{
    switch (summaryTone(detail_)) {
    case SummaryTone::positive:
        return 0.8;
    case SummaryTone::negative:
        return 0.3;
    case SummaryTone::neutral:
        break;
    }
    return 0.5;
}

QString MemoryDetailViewModel::userMessage(const std::exception_ptr& error)
{
    return userFacingMessage(error, describe(error));
}

// Gives the error held in the stored progress JSON. Missing progress is read as an empty object,
// and text that does not parse or does not fit WorkflowProgressData gives none, so a broken record
// does not raise an exception here.
std::optional<QString> MemoryDetailViewModel::progressError(const std::optional<QString>& progress)
{
    const QByteArray text = progress ? progress->toUtf8() : QByteArrayLiteral("{}");
    const json::Json parsed = json::Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    // With exceptions turned off, parse reports bad input, an empty text included, as a discarded
    // value.
    if (parsed.is_discarded())
        return std::nullopt;
    try {
        WorkflowProgressData data;
        from_json(parsed, data);
        return data.error;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace keldra
