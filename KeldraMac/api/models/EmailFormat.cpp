/*
 * Decodes the layout spans that accompany an email's body and checks them against its text.
 * Decoding is lenient: a span without a usable kind, start or end is dropped, and other mistyped
 * members read as absent. Offsets are not compared with the text at that stage, because the
 * decoder does not have it; validSpans does so once the body is at hand. Offsets count UTF-16
 * units, as QString does.
 */
#include "api/models/EmailFormat.h"

#include "core/JsonCoder.h"

#include <QHashFunctions>

#include <array>
#include <utility>

namespace keldra {

namespace {

// Serves both directions, rawValue and kindFromRaw, so a new kind needs just one entry here, with
// the array size raised to match.
constexpr std::array<std::pair<EmailSpan::Kind, const char*>, 8> spanKindWords{{
    {EmailSpan::Kind::link, "link"},
    {EmailSpan::Kind::heading, "heading"},
    {EmailSpan::Kind::listItem, "list_item"},
    {EmailSpan::Kind::strong, "strong"},
    {EmailSpan::Kind::emphasis, "emphasis"},
    {EmailSpan::Kind::quote, "quote"},
    {EmailSpan::Kind::image, "image"},
    {EmailSpan::Kind::block, "block"},
}};

// Treats a JSON null like a missing key. The pointer refers into the given object and is valid
// only while that object lives unchanged.
const json::Json* memberOf(const json::Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A value of the wrong type reads as absent, like a missing one.
std::optional<qint64> lenientInteger(const json::Json& object, const char* key)
{
    const json::Json* value = memberOf(object, key);
    if (!value)
        return std::nullopt;
    try {
        return json::JsonCoder<qint64>::decode(*value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::optional<double> lenientNumber(const json::Json& object, const char* key)
{
    const json::Json* value = memberOf(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<QString> lenientString(const json::Json& object, const char* key)
{
    const json::Json* value = memberOf(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return json::JsonCoder<QString>::decode(*value);
}

bool isHighSurrogateUnit(QChar unit)
{
    return unit.unicode() >= 0xD800 && unit.unicode() <= 0xDBFF;
}

// True when the offset falls between the two halves of a character. In "a😀b" the units are a,
// high, low, b: offset 2 splits the pair, while 1 and 3 do not. Both ends of the text are fine by
// definition.
bool splitsSurrogatePair(qint64 offset, const QString& units)
{
    return offset > 0 && offset < units.size() && isHighSurrogateUnit(units.at(offset - 1));
}

} // namespace

QString EmailSpan::rawValue(Kind kind)
{
    for (const auto& [k, word] : spanKindWords)
        if (k == kind)
            return QString::fromLatin1(word);
    return {};
}

std::optional<EmailSpan::Kind> EmailSpan::kindFromRaw(const QString& raw)
{
    for (const auto& [kind, word] : spanKindWords)
        if (raw == QLatin1String(word))
            return kind;
    return std::nullopt;
}

std::optional<EmailSpan::Align> EmailSpan::alignFromRaw(const QString& raw)
{
    if (raw == QLatin1String("left"))
        return Align::left;
    if (raw == QLatin1String("center"))
        return Align::center;
    if (raw == QLatin1String("right"))
        return Align::right;
    return std::nullopt;
}

// An absent url hashes like an empty one and an absent level like -1. That can only cause a
// collision, never different hashes for equal spans.
std::size_t qHash(const EmailSpan& span, std::size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, int(span.kind));
    seed = combine(seed, span.start);
    seed = combine(seed, span.end);
    seed = combine(seed, span.url.value_or(QString()));
    seed = combine(seed, span.level.value_or(-1));
    seed = combine(seed, span.width.value_or(-1.0));
    seed = combine(seed, span.height.value_or(-1.0));
    seed = combine(seed, span.align ? int(*span.align) : -1);
    seed = combine(seed, span.indent.value_or(-1.0));
    return combine(seed, int(span.origin));
}

bool EmailFormat::fits(const EmailSpan& span, const QString& units)
{
    const qint64 count = units.size();
    // Together with the next check this puts both offsets within 0 to count.
    if (span.start < 0 || span.end > count)
        return false;
    if (span.start > span.end)
        return false;
    // An empty range is kept for links and images only: 4 to 4 passes as an image but not as
    // strong text.
    if (span.start == span.end && span.kind != EmailSpan::Kind::link && span.kind != EmailSpan::Kind::image)
        return false;
    return !splitsSurrogatePair(span.start, units) && !splitsSurrogatePair(span.end, units);
}

// Keeps the order of the surviving spans and leaves the input untouched.
std::vector<EmailSpan> EmailFormat::validSpans(const std::vector<EmailSpan>& spans, const QString& units)
{
    std::vector<EmailSpan> kept;
    kept.reserve(spans.size());
    for (const EmailSpan& span : spans)
        if (fits(span, units))
            kept.push_back(span);
    return kept;
}

void from_json(const json::Json& j, LenientSpan& lenient)
{
    // Cleared first, so every early return below means "no span".
    lenient.span.reset();
    if (!j.is_object())
        return;
    const std::optional<QString> kindWord = lenientString(j, "kind");
    const std::optional<EmailSpan::Kind> kind = kindWord ? EmailSpan::kindFromRaw(*kindWord) : std::nullopt;
    if (!kind)
        return;
    const std::optional<qint64> start = lenientInteger(j, "start");
    const std::optional<qint64> end = lenientInteger(j, "end");
    if (!start || !end)
        return;
    EmailSpan span;
    span.kind = *kind;
    span.start = *start;
    span.end = *end;
    span.url = lenientString(j, "url");
    span.level = lenientInteger(j, "level");
    span.width = lenientNumber(j, "width");
    span.height = lenientNumber(j, "height");
    if (const std::optional<QString> align = lenientString(j, "align"))
        span.align = EmailSpan::alignFromRaw(*align);
    span.indent = lenientNumber(j, "indent");
    // Set here and not read from the JSON, marking each decoded span as the server's.
    span.origin = EmailSpan::Origin::server;
    lenient.span = std::move(span);
}

void from_json(const json::Json& j, EmailFormat& format)
{
    // The one strict check: a format that is no object fails, while an object with nothing usable
    // gives version 0, no spans and no layout.
    if (!j.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    format.version = lenientInteger(j, "version").value_or(0);
    // The target may hold an earlier format, whose spans would otherwise stay in front of the new
    // ones.
    format.spans.clear();
    if (const json::Json* spans = memberOf(j, "spans"); spans && spans->is_array()) {
        for (const json::Json& element : *spans) {
            LenientSpan lenient;
            from_json(element, lenient);
            if (lenient.span)
                format.spans.push_back(std::move(*lenient.span));
        }
    }
    format.layout.reset();
    if (const json::Json* layout = memberOf(j, "layout"); layout && layout->is_object()) {
        const json::Json* width = memberOf(*layout, "maxWidth");
        // A layout without maxWidth is still a layout, just without a given width. A maxWidth of
        // the wrong type, such as "600" in quotes, leaves the layout unset.
        if (!width)
            format.layout = EmailFormat::Layout{};
        else if (width->is_number())
            format.layout = EmailFormat::Layout{width->get<double>()};
    }
}

} // namespace keldra
