/*
 * Reads a chunk's transcript text into timed segments and writes times back as text.
 * parseTranscriptSegments goes line by line, trimming each and matching it against timedLine,
 * whose captures parseTimestamp turns into seconds; a line that does not match takes the chunk's
 * start instead. The two formatting functions stand apart from that path.
 */
#include "recording/TranscriptSegments.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace keldra {

namespace {

// Separator_Space takes in the no-break space as well as the plain one.
bool isTrimmedSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Trims space separators and tabs only: a carriage return stays part of the line.
QString trimmed(const QString& line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && isTrimmedSpace(line[first]))
        ++first;
    while (last > first && isTrimmedSpace(line[last - 1]))
        --last;
    return line.mid(first, last - first);
}

// "[start - end] text"; the text holds no line break of any kind.
const QRegularExpression& timedLine()
{
    // Built on the first call and shared by later ones. Captures 1 and 2 are the times, capture 3
    // the text.
    static const QRegularExpression expression(QStringLiteral(
        R"(^\[(\d{2}:\d{2}:\d{2}(?:\.\d{1,3})?)\s*-\s*(\d{2}:\d{2}:\d{2}(?:\.\d{1,3})?)\]\s*([^\r\n\x{85}\x{2028}\x{2029}]+)$)"));
    return expression;
}

} // namespace

std::vector<TranscriptSegment> parseTranscriptSegments(const QString& text, double chunkStart)
{
    std::vector<TranscriptSegment> segments;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = trimmed(rawLine);
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = timedLine().match(line);
        if (!match.hasMatch()) {
            segments.push_back({line, chunkStart, std::nullopt});
            continue;
        }
        // The bracketed times are kept as read: chunkStart is not added to them.
        const QString words = trimmed(match.captured(3));
        if (!words.isEmpty())
            segments.push_back({words, parseTimestamp(match.captured(1)), parseTimestamp(match.captured(2))});
    }
    return segments;
}

// "00:01:02.5" gives 62.5. The parts are not checked for range, so "00:99:00" gives 5940, and a
// result of 0 may be a real time or a text that could not be read.
double parseTimestamp(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return 0;
    double values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        if (!ok)
            return 0;
    }
    return values[0] * 3600 + values[1] * 60 + values[2];
}

QString transcriptTimestampText(double seconds)
{
    // Past this the whole seconds no longer fit the integer the text is made from.
    constexpr double largest = static_cast<double>(std::numeric_limits<qint64>::max() / 1000);
    // Written as a negated test so that NaN, which is not greater than anything, also becomes 0.
    if (!(seconds > 0))
        seconds = 0;
    seconds = std::min(seconds, largest);
    const qint64 whole = static_cast<qint64>(seconds);
    const qint64 millis = static_cast<qint64>((seconds - static_cast<double>(whole)) * 1000);
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", whole / 3600, (whole % 3600) / 60, whole % 60, millis);
}

QString databaseTimestampText(Timestamp date)
{
    // Rounds down on both sides of 1970: half a millisecond before the epoch becomes -1, where a
    // plain duration cast would give 0.
    const qint64 millis = std::chrono::floor<std::chrono::milliseconds>(date).time_since_epoch().count();
    return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace keldra
