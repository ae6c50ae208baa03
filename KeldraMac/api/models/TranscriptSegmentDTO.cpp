/*
 * Reads and writes a transcript segment and builds its list id from its content. Segments with
 * equal times and the same opening text therefore share an id, and editing any of these changes
 * it.
 */
#include "TranscriptSegmentDTO.h"

#include "core/Graphemes.h"
#include "core/JsonCoder.h"

#include <charconv>
#include <cmath>

namespace keldra {

namespace {

constexpr int idTextLength = 20;

// The shortest text that reads back as the same number, plain for ordinary magnitudes ("0.0",
// "12.5") and in exponent form for very small or very large ones ("1e-05").
QString shortestDecimal(double value)
{
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Zero is named apart because it lies below the lower limit. 0.0001 is still plain, 0.00001
    // becomes "1e-05" and 1e16 turns to exponent form; infinity and NaN fail the range test too.
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    const auto [end, error] = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                    : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString::number(value);
    // The shortest form of 12 is "12", which becomes "12.0" here; exponent forms are left as they
    // are.
    if (plain && std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// Times 0 and 12.5 with the text "Hello" give "0.0-12.5-Hello"; an absent start gives the same id
// as a start of 0.
QString TranscriptSegmentDTO::id() const
{
    return shortestDecimal(startSeconds.value_or(0)) + QLatin1Char('-') + shortestDecimal(endSeconds.value_or(0))
        + QLatin1Char('-') + leadingCharacters(text, idTextLength);
}

void from_json(const json::Json& j, TranscriptSegmentDTO& segment)
{
    segment.speaker = json::optional<QString>(j, "speaker");
    segment.startSeconds = json::optional<double>(j, "startSeconds");
    segment.endSeconds = json::optional<double>(j, "endSeconds");
    segment.text = json::required<QString>(j, "text");
}

void to_json(json::Json& j, const TranscriptSegmentDTO& segment)
{
    j = json::Json::object();
    json::put(j, "speaker", segment.speaker);
    json::put(j, "startSeconds", segment.startSeconds);
    json::put(j, "endSeconds", segment.endSeconds);
    json::put(j, "text", segment.text);
}

} // namespace keldra
