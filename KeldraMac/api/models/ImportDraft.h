#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// What an import becomes, in the order every kind list keeps.
enum class ImportKind { audio, notes, transcript };

enum class ImportDraftState { uploading, preparing, ready, failed, published, discarded };

QString rawValue(ImportKind kind);
QString rawValue(ImportDraftState state);
std::optional<ImportKind> importKindFromRaw(const QString& raw);

// Why the backend could not prepare a draft.
struct ImportDraftError {
    QString category;
    QString code;
    QString message;

    bool operator==(const ImportDraftError&) const = default;
};

// One import as the backend keeps it. Timestamps stay the server's text.
struct ImportDraft {
    QString id;
    QString memoryId;
    ImportKind kind = ImportKind::audio;
    std::optional<QString> originPlatform;
    ImportDraftState state = ImportDraftState::uploading;
    std::optional<QString> phase;
    std::optional<qint64> progressPct;
    std::optional<ImportDraftError> error;
    qint64 attempt = 0;
    // Sent back with edits so that the backend refuses one made against an older state.
    qint64 revision = 0;
    QString title;
    std::optional<QString> workspaceId;
    QString sourceName;
    QString sourceContentType;
    qint64 byteCount = 0;
    std::optional<qint64> durationSeconds;
    std::optional<qint64> lineCount;
    bool notifyWhenReady = false;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> publishedAt;

    bool operator==(const ImportDraft&) const = default;
};

struct ImportDraftPage {
    std::vector<ImportDraft> items;
    std::optional<QString> nextCursor;

    bool operator==(const ImportDraftPage&) const = default;
};

// One timed line of a transcript, in seconds from the start of the recording.
struct ImportLine {
    double start = 0;
    double end = 0;
    std::optional<QString> speaker;
    QString text;

    bool operator==(const ImportLine&) const = default;
};

// A draft's prepared content: notes text or transcript lines.
struct ImportContent {
    enum class Kind { notes, transcript };
    Kind kind = Kind::notes;
    QString text;
    std::vector<ImportLine> lines;

    static ImportContent notes(QString text) { return {Kind::notes, std::move(text), {}}; }
    static ImportContent transcript(std::vector<ImportLine> lines) { return {Kind::transcript, {}, std::move(lines)}; }
    bool operator==(const ImportContent&) const = default;
};

// A draft with its content; on the wire the draft's keys sit at the top level beside "content".
struct ImportDraftDetail {
    ImportDraft draft;
    std::optional<ImportContent> content;

    bool operator==(const ImportDraftDetail&) const = default;
};

void from_json(const json::Json& j, ImportKind& kind);
void to_json(json::Json& j, ImportKind kind);
void from_json(const json::Json& j, ImportDraftState& state);
void to_json(json::Json& j, ImportDraftState state);
void from_json(const json::Json& j, ImportDraftError& error);
void to_json(json::Json& j, const ImportDraftError& error);
void from_json(const json::Json& j, ImportDraft& draft);
void to_json(json::Json& j, const ImportDraft& draft);
void from_json(const json::Json& j, ImportDraftPage& page);
void from_json(const json::Json& j, ImportLine& line);
void to_json(json::Json& j, const ImportLine& line);
void from_json(const json::Json& j, ImportDraftDetail& detail);

} // namespace keldra
