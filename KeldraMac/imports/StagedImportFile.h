#pragma once

#include "api/models/ImportDraft.h"

#include <optional>
#include <vector>

namespace keldra {

// What the import sheet shows of a staged file before it is uploaded.
struct ImportPreview {
    enum class Kind { audio, text, document };
    Kind kind = Kind::document;
    // Audio: measured apart from staging, so staging leaves it empty.
    std::optional<double> durationSeconds;
    // Text: the whole text without a leading byte-order mark, and its timed lines.
    QString text;
    std::vector<ImportLine> subtitleLines;
    // Text that looks like subtitles but gave no timed line.
    std::optional<QString> subtitleProblem;

    bool operator==(const ImportPreview&) const = default;
};

// A file checked and copied into its import's staging folder.
struct StagedImportFile {
    QString sourceName;
    // root/<import id>/source.<extension>
    QString stagedPath;
    qint64 byteCount = 0;
    // 64 lower-case hex digits.
    QString sha256;
    // Never empty.
    std::vector<ImportKind> kinds;
    ImportPreview preview;

    bool operator==(const StagedImportFile&) const = default;
};

} // namespace keldra
