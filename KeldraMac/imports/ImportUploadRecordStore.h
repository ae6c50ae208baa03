#pragma once

#include "api/models/ImportDraft.h"

#include <optional>
#include <vector>

namespace keldra {

// An upload that was started and must be resumable after a restart.
struct ImportUploadRecord {
    QString id;
    ImportKind kind = ImportKind::audio;
    QString sourceName;
    // Relative to the root: "<id>/source.<extension>".
    QString stagedPath;
    qint64 byteCount = 0;
    QString sha256;
    QString title;
    std::optional<QString> workspaceId;

    bool operator==(const ImportUploadRecord&) const = default;
};

void from_json(const json::Json& j, ImportUploadRecord& record);
void to_json(json::Json& j, const ImportUploadRecord& record);

// The account's started uploads in root/"uploads.json", rewritten whole and atomically on every
// change. A missing or damaged file reads as empty; write failures leave the old file.
class ImportUploadRecordStore {
public:
    explicit ImportUploadRecordStore(QString root) : root_(std::move(root)) {}

    // Records whose id is no import id or whose staged path leaves the import's own folder are
    // dropped: the file is not trusted to name what is uploaded or deleted.
    std::vector<ImportUploadRecord> load() const;
    // Replaces a record of the same id and moves it to the end.
    void upsert(const ImportUploadRecord& record) const;
    void remove(const QString& id) const;
    void write(const std::vector<ImportUploadRecord>& records) const;

    // The staged copy's absolute path.
    QString stagedFile(const ImportUploadRecord& record) const { return root_ + u'/' + record.stagedPath; }

private:
    QString root_;
};

} // namespace keldra
