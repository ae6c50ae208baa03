/*
 * Decodes and encodes import drafts, their errors and their transcript lines, and decodes pages of
 * drafts and a draft with its content. The kind and state go through two text tables and shared
 * templates that search them in either direction. Unlike the Gmail setup enumerations, these have
 * no unknown case, so an unfamiliar text throws. The detail decoder reads the draft first and then
 * builds the content that fits its kind.
 */
#include "ImportDraft.h"

#include "core/JsonCoder.h"

#include <array>
#include <utility>

namespace keldra {

namespace {

// std::pair deduces const char* from each literal, so rows with texts of different lengths share
// one type, which the array's own deduction needs. The templates below then take the enumeration
// and the row count from the table.
constexpr std::array importKindValues{std::pair{ImportKind::audio, "audio"}, std::pair{ImportKind::notes, "notes"},
    std::pair{ImportKind::transcript, "transcript"}};

constexpr std::array importStateValues{std::pair{ImportDraftState::uploading, "uploading"},
    std::pair{ImportDraftState::preparing, "preparing"}, std::pair{ImportDraftState::ready, "ready"},
    std::pair{ImportDraftState::failed, "failed"}, std::pair{ImportDraftState::published, "published"},
    std::pair{ImportDraftState::discarded, "discarded"}};

template <class E, std::size_t N>
QString importRawOf(const std::array<std::pair<E, const char*>, N>& values, E value)
{
    for (const auto& [candidate, raw] : values) {
        if (candidate == value)
            return QString::fromLatin1(raw);
    }
    // Reached only by a value without a row, which gives an empty text rather than an error. A new
    // case therefore has to be added to its table too, or it would be encoded as empty text.
    return {};
}

template <class E, std::size_t N>
std::optional<E> importValueFromRaw(const std::array<std::pair<E, const char*>, N>& values, const QString& raw)
{
    for (const auto& [candidate, text] : values) {
        // The comparison is exact and case-sensitive: "notes" matches, "Notes" does not.
        if (raw == QLatin1String(text))
            return candidate;
    }
    return std::nullopt;
}

// An unknown value fails the record: there is no case to hold it.
template <class E, std::size_t N>
E decodeImportValue(const json::Json& j, const std::array<std::pair<E, const char*>, N>& values)
{
    if (const auto value = importValueFromRaw(values, json::JsonCoder<QString>::decode(j)))
        return *value;
    throw DecodingError::dataCorrupted({}, QStringLiteral("Unknown import value"));
}

} // namespace

QString rawValue(ImportKind kind) { return importRawOf(importKindValues, kind); }
QString rawValue(ImportDraftState state) { return importRawOf(importStateValues, state); }
// Gives none for an unfamiliar text, so callers can test a kind without the throw that decoding
// one would raise.
std::optional<ImportKind> importKindFromRaw(const QString& raw) { return importValueFromRaw(importKindValues, raw); }

void from_json(const json::Json& j, ImportKind& kind) { kind = decodeImportValue(j, importKindValues); }
// Writes the same text that from_json reads, so a kind survives a round trip.
void to_json(json::Json& j, ImportKind kind) { json::JsonCoder<QString>::encode(j, rawValue(kind)); }
void from_json(const json::Json& j, ImportDraftState& state) { state = decodeImportValue(j, importStateValues); }
void to_json(json::Json& j, ImportDraftState state) { json::JsonCoder<QString>::encode(j, rawValue(state)); }

void from_json(const json::Json& j, ImportDraftError& error)
{
    error.category = json::required<QString>(j, "category");
    error.code = json::required<QString>(j, "code");
    error.message = json::required<QString>(j, "message");
}

void to_json(json::Json& j, const ImportDraftError& error)
{
    j = json::Json::object();
    json::put(j, "category", error.category);
    json::put(j, "code", error.code);
    json::put(j, "message", error.message);
}

// Fields are filled in order, and an unfamiliar kind or state throws partway. The fields before it
// are then already overwritten, so the draft must not be used unless this returns.
void from_json(const json::Json& j, ImportDraft& draft)
{
    draft.id = json::required<QString>(j, "id");
    draft.memoryId = json::required<QString>(j, "memoryId");
    draft.kind = json::required<ImportKind>(j, "kind");
    draft.originPlatform = json::optional<QString>(j, "originPlatform");
    draft.state = json::required<ImportDraftState>(j, "state");
    draft.phase = json::optional<QString>(j, "phase");
    // Kept as sent, with no limit to 0 through 100.
    draft.progressPct = json::optional<qint64>(j, "progressPct");
    draft.error = json::optional<ImportDraftError>(j, "error");
    draft.attempt = json::required<qint64>(j, "attempt");
    draft.revision = json::required<qint64>(j, "revision");
    draft.title = json::required<QString>(j, "title");
    draft.workspaceId = json::optional<QString>(j, "workspaceId");
    draft.sourceName = json::required<QString>(j, "sourceName");
    draft.sourceContentType = json::required<QString>(j, "sourceContentType");
    draft.byteCount = json::required<qint64>(j, "byteCount");
    draft.durationSeconds = json::optional<qint64>(j, "durationSeconds");
    draft.lineCount = json::optional<qint64>(j, "lineCount");
    draft.notifyWhenReady = json::required<bool>(j, "notifyWhenReady");
    draft.createdAt = json::required<QString>(j, "createdAt");
    draft.updatedAt = json::required<QString>(j, "updatedAt");
    draft.publishedAt = json::optional<QString>(j, "publishedAt");
}

// Uses the same keys as the decoder above; a field added to one must be added to the other, or it
// is lost in a round trip.
void to_json(json::Json& j, const ImportDraft& draft)
{
    // Replaces whatever j held, so no earlier keys remain beside the draft's.
    j = json::Json::object();
    json::put(j, "id", draft.id);
    json::put(j, "memoryId", draft.memoryId);
    json::put(j, "kind", draft.kind);
    json::put(j, "originPlatform", draft.originPlatform);
    json::put(j, "state", draft.state);
    json::put(j, "phase", draft.phase);
    json::put(j, "progressPct", draft.progressPct);
    json::put(j, "error", draft.error);
    json::put(j, "attempt", draft.attempt);
    json::put(j, "revision", draft.revision);
    json::put(j, "title", draft.title);
    json::put(j, "workspaceId", draft.workspaceId);
    json::put(j, "sourceName", draft.sourceName);
    json::put(j, "sourceContentType", draft.sourceContentType);
    json::put(j, "byteCount", draft.byteCount);
    json::put(j, "durationSeconds", draft.durationSeconds);
    json::put(j, "lineCount", draft.lineCount);
    json::put(j, "notifyWhenReady", draft.notifyWhenReady);
    json::put(j, "createdAt", draft.createdAt);
    json::put(j, "updatedAt", draft.updatedAt);
    json::put(j, "publishedAt", draft.publishedAt);
}

void from_json(const json::Json& j, ImportDraftPage& page)
{
    page.items = json::required<std::vector<ImportDraft>>(j, "items");
    // Absent when the backend sends no cursor, which is not an error.
    page.nextCursor = json::optional<QString>(j, "nextCursor");
}

void from_json(const json::Json& j, ImportLine& line)
{
    // Start and end are taken as sent; nothing here checks that the end follows the start or that
    // lines arrive in order.
    line.start = json::required<double>(j, "start");
    line.end = json::required<double>(j, "end");
    line.speaker = json::optional<QString>(j, "speaker");
    line.text = json::required<QString>(j, "text");
}

void to_json(json::Json& j, const ImportLine& line)
{
    j = json::Json::object();
    json::put(j, "start", line.start);
    json::put(j, "end", line.end);
    json::put(j, "speaker", line.speaker);
    json::put(j, "text", line.text);
}

void from_json(const json::Json& j, ImportDraftDetail& detail)
{
    // Decoded from the whole object, not from a nested key, because the draft's keys sit beside
    // "content".
    detail.draft = json::JsonCoder<ImportDraft>::decode(j);
    // Clears content left from an earlier decode; otherwise the early return below, or a kind that
    // matches neither branch, would leave the old content attached to the new draft.
    detail.content.reset();
    const auto raw = json::optional<json::Json>(j, "content");
    if (!raw)
        return;
    // The raw content's fields are checked whatever its kind; only two kinds carry content.
    const auto kind = json::required<QString>(*raw, "kind");
    auto text = json::optional<QString>(*raw, "text");
    auto lines = json::optional<std::vector<ImportLine>>(*raw, "lines");
    // A content of {"kind": "notes"} gives notes with empty text, not an absent content, and a
    // transcript without lines likewise gives an empty list. Any other kind, such as "audio",
    // leaves the content absent without an error.
    if (kind == QLatin1String("notes"))
        detail.content = ImportContent::notes(text.value_or(QString()));
    else if (kind == QLatin1String("transcript"))
        detail.content = ImportContent::transcript(lines.value_or(std::vector<ImportLine>{}));
}

} // namespace keldra
