#pragma once

#include "core/Timestamp.h"
#include "imports/StagedImportFile.h"

#include <QCoroTask>
#include <QSet>

#include <stop_token>

namespace keldra {

// An import id is a lower-case UUID: it names a folder, so nothing else is let near the disk.
bool isImportId(const QString& id);

// A staged recording's length in seconds and the date its container says it was recorded, read on
// a worker; none when the file tells none or cannot be read.
QCoro::Task<std::optional<double>> importAudioDuration(QString path);
QCoro::Task<std::optional<Timestamp>> importRecordingDate(QString path);

// Copies chosen files into the account's staging folder, one folder per import. All its state is
// on disk under the root.
class ImportStager {
public:
    explicit ImportStager(QString root) : root_(std::move(root)) {}

    const QString& root() const { return root_; }
    QString folderOf(const QString& id) const;

    // Checks the file and copies it as root/<id>/source.<extension>, with its digest and preview,
    // on a worker. Throws ImportIntakeError for the checks, FileSystemError when a folder cannot be
    // made or the copy cannot be read back. A stop ends the copy early; what is left on disk is the
    // caller's to remove once the task ends.
    QCoro::Task<StagedImportFile> stage(QString sourcePath, QString id, std::stop_token stop = {}) const;
    // Never fails. A link is never followed: only the import's own folder goes.
    void remove(const QString& id) const;
    // Deletes every staging folder whose name is not kept; files in the root and links stay.
    void removeOrphans(const QSet<QString>& keeping) const;

private:
    QString root_;
};

} // namespace keldra
