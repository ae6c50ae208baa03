#pragma once

#include "api/models/ImportDraft.h"

#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace keldra::import_kinds {

// Lower-case extensions without the dot. "txt" is both notes and a transcript.
const QSet<QString>& audioExtensions();
const QSet<QString>& notesExtensions();
const QSet<QString>& documentExtensions();
const QSet<QString>& transcriptExtensions();

// The kinds a file with this extension (any case) may become, in kind order; empty when none.
std::vector<ImportKind> kinds(const QString& extension);
// The requested kind when the extension allows it, else the first it allows.
std::optional<ImportKind> resolvedKind(const QString& extension, std::optional<ImportKind> requested);
// The largest size in bytes a file with this extension may have.
qint64 maxBytes(const QString& extension);

// Open-dialog globs for the files of a kind (every importable file without one), sorted by
// extension. Globs rather than MIME types: the MIME database lacks some of these (caf).
QStringList nameGlobs(std::optional<ImportKind> kind);
QStringList nameGlobs(const QSet<QString>& extensions);

// "M4A" for "take.m4a": the last extension in upper case; empty without one.
QString fileTypeLabel(const QString& fileName);

} // namespace keldra::import_kinds
