#pragma once

#include "api/models/ImportDraft.h"
#include "api/models/ImportRefusal.h"
#include "imports/StagedImportFile.h"

#include <optional>

namespace keldra {

// One import this window knows: a file being read, previewed or uploaded here, or a draft the
// backend holds. The coordinator is its only writer.
struct ImportItem {
    struct Stage {
        enum class Kind { failed, staging, preview, uploading, server };
        Kind kind = Kind::staging;
        // For failed: a full sentence for the user.
        QString message;

        static Stage failed(QString message) { return {Kind::failed, std::move(message)}; }
        static Stage of(Kind kind) { return {kind, {}}; }
        bool operator==(const Stage&) const = default;
    };

    // A lower-case UUID for a file chosen here, else the draft's id; it also names the staging
    // folder and the backend's draft.
    QString id;
    QString sourceName;
    Stage stage;
    std::optional<StagedImportFile> staged;
    std::optional<ImportKind> kind;
    // Starts as the file's name without its last extension.
    QString title;
    std::optional<QString> workspaceId;
    // Seconds, for a file that can only be audio.
    std::optional<double> audioDuration;
    // The duplicate refusal that sent the import back to preview.
    std::optional<ImportRefusal> refusal;
    // Present in the server stage.
    std::optional<ImportDraft> draft;

    // A new item in the staging stage for a file of this name.
    static ImportItem chosen(const QString& fileName);

    // Failed, staging and preview imports go with their staged folder when the sheet closes;
    // uploading and server ones outlive it.
    bool isLocalOnly() const;
    // The preview stage with a kind, and not a transcript whose text gave no timed line.
    bool canUpload() const;
    // Why a transcript cannot be prepared: its staged text gave no timed line.
    std::optional<QString> transcriptProblem() const;

    bool operator==(const ImportItem&) const = default;
};

} // namespace keldra
