#pragma once

#include "core/Clock.h"
#include "core/Timestamp.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

class AppDatabase;
struct TranscriptRecord;

// Finds the audio file on this machine that belongs to a memory: the file its row names, else a
// recording in the user's recordings folder whose time and length fit the memory's, which is then
// written into the row. Only files inside the recordings folder are ever handed out: a synced row
// may name any path. Main thread only.
class LocalRecordingStore {
public:
    // A recording file and when it was last written.
    struct Candidate {
        QUrl url;
        Timestamp modified;
    };
    // Loads a file's playing time in seconds; none when it cannot be read.
    using DurationLoader = std::function<QCoro::Task<std::optional<double>>(QString path)>;

    // The signed-in user's recordings folder, durations through FFmpeg on a worker thread.
    LocalRecordingStore();
    LocalRecordingStore(QString folder, const Clock& clock, DurationLoader loadDuration);

    const QString& folder() const { return folder_; }

    // None without a database, without the row, or without a fitting file.
    QCoro::Task<std::optional<QUrl>> localRecordingURL(QString memoryId, std::shared_ptr<AppDatabase> database) const;
    QCoro::Task<std::optional<QUrl>> matchLocalRecording(TranscriptRecord record) const;
    std::vector<Candidate> localRecordingCandidates() const;

    // Records the memory's local file; throws the database's error.
    static void recordLocalFile(SQLite::Database& db, const QString& storedMediaFileJSON, const QString& memoryId);

    // AudioFileReader::mediaDuration, run off the main thread.
    static QCoro::Task<std::optional<double>> loadMediaDuration(QString path);

    // The path when it names a regular file directly inside the recordings folder, links resolved.
    std::optional<QString> inFolder(const QString& path) const;

private:
    std::optional<QUrl> storedFile(const QString& originalPath) const;

    QString folder_;
    const Clock& clock_;
    DurationLoader loadDuration_;
};

} // namespace keldra
