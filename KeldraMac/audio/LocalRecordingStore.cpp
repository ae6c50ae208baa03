/*
 * Finds the local audio file that belongs to a transcript row. localRecordingURL() reads the row
 * and follows the path stored in it if that is absolute; otherwise it searches the recordings
 * folder for a file whose end time and length fit the row, and writes a match back so that the
 * next lookup can take the short way. Folder, clock and duration loader are handed in through the
 * second constructor. Database reads and writes and the media probing are awaited, and their
 * failures end as "no file" or as an unremembered match, not as exceptions.
 */
#include "audio/LocalRecordingStore.h"

#include "api/models/StoredMediaFile.h"
#include "audio/AudioChunkProcessor.h"
#include "core/Console.h"
#include "core/JsonCoder.h"
#include "core/ServerDate.h"
#include "platform/AudioFileReader.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/TranscriptRecord.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cmath>

namespace keldra {

namespace {

// A file's offset from the end of a recording that began at `reference` and lasted `duration`.
double offsetSeconds(Timestamp modified, Timestamp reference, double duration)
{
    // A recording that began at 10:00:00 and lasted 600 seconds should end at 10:10:00; a file
    // modified at 10:10:05 gives 5, one modified at 10:09:50 gives -10.
    return std::chrono::duration<double>(modified - reference).count() - duration;
}

// The kept offset of the smallest magnitude; the earlier reference wins a tie.
std::optional<double> closestOffset(Timestamp modified, const std::vector<Timestamp>& references, double duration)
{
    std::optional<double> best;
    for (const Timestamp reference : references) {
        const double offset = offsetSeconds(modified, reference, duration);
        // Accepts files written from just under two minutes before the expected end to just under
        // fifteen minutes after it. Both limits are themselves excluded.
        if (offset <= -120 || offset >= 900)
            continue;
        if (!best || std::abs(offset) < std::abs(*best))
            best = offset;
    }
    return best;
}

// The order decides ties in closestOffset(): date comes before createdAt. A missing or unparsable
// time is left out, so the list may be empty.
std::vector<Timestamp> referenceTimes(const TranscriptRecord& record)
{
    std::vector<Timestamp> times;
    if (record.date)
        if (const auto date = parseServerDate(*record.date))
            times.push_back(*date);
    if (const auto created = parseServerDate(record.createdAt))
        times.push_back(*created);
    return times;
}

// A failed read and a missing row both come back as none. The lambda owns its copy of the id,
// since it runs away from this call.
QCoro::Task<std::optional<TranscriptRecord>> readRow(std::shared_ptr<DatabasePool> pool, QString memoryId)
{
    try {
        auto read = [memoryId](SQLite::Database& db) -> std::optional<TranscriptRecord> {
            SQLite::Statement row(db, "SELECT * FROM \"transcript\" WHERE \"id\" = ?");
            row.bind(1, memoryId.toStdString());
            if (!row.executeStep())
                return std::nullopt;
            return TranscriptRecord::fromRow(row);
        };
        co_return co_await pool->readAsync(std::move(read));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

void console(const QString& line)
{
    printLine(lcAudio, QtInfoMsg, QStringLiteral("[LocalRecordingStore] ") + line);
}

} // namespace

LocalRecordingStore::LocalRecordingStore()
    : LocalRecordingStore(AudioChunkProcessor::recordingsDirectory(AudioChunkProcessor::accountKey()), Clock::system(),
                          &LocalRecordingStore::loadMediaDuration)
{
}

LocalRecordingStore::LocalRecordingStore(QString folder, const Clock& clock, DurationLoader loadDuration)
    : folder_(std::move(folder)), clock_(clock), loadDuration_(std::move(loadDuration))
{
}

// The arguments are taken by value because the coroutine suspends: a reference could dangle by the
// time it resumes.
QCoro::Task<std::optional<QUrl>> LocalRecordingStore::localRecordingURL(QString memoryId,
                                                                        std::shared_ptr<AppDatabase> database) const
{
    if (!database)
        co_return std::nullopt;
    const std::shared_ptr<DatabasePool> pool = database->dbQueue();
    const std::optional<TranscriptRecord> record = co_await readRow(pool, memoryId);
    if (!record)
        co_return std::nullopt;
    const std::optional<StoredMediaFile> stored = StoredMediaFile::decoded(record->file);
    // An absolute stored path settles the matter. If its file can't be found, the answer is none
    // and no search by time follows.
    if (stored && stored->originalPath.startsWith(QLatin1Char('/')))
        co_return storedFile(stored->originalPath);

    const std::optional<QUrl> match = co_await matchLocalRecording(*record);
    if (!match)
        co_return std::nullopt;
    console(QStringLiteral("Matched %1 to memory %2").arg(match->fileName(), memoryId));
    json::Json encoded;
    // Stores both the plain path and the file URL. The absolute path is what lets the next lookup
    // skip the search.
    to_json(encoded, StoredMediaFile{match->path(), match->toString()});
    const QString text = QString::fromStdString(encoded.dump());
    try {
        auto write = [text, memoryId](SQLite::Database& db) { recordLocalFile(db, text, memoryId); };
        co_await pool->writeAsync(std::move(write));
    } catch (const std::exception&) {
        // The match stands without being remembered; the next lookup matches again.
    }
    co_return match;
}

// The stored path when it is a file of the recordings folder, else a file of the same name there.
std::optional<QUrl> LocalRecordingStore::storedFile(const QString& originalPath) const
{
    if (const auto path = inFolder(originalPath))
        return QUrl::fromLocalFile(*path);
    // Covers a recordings folder that has moved: "/old/recording-1.wav" is looked for as
    // recording-1.wav in the present folder. An empty name or a dot name would point at a folder,
    // not a file.
    const QString name = QFileInfo(originalPath).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    if (const auto path = inFolder(QDir(folder_).filePath(name)))
        return QUrl::fromLocalFile(*path);
    return std::nullopt;
}

// Compares canonical paths, so symbolic links and ".." are resolved first; a link in the folder
// that leads elsewhere is turned down. canonicalFilePath() is empty for a path that doesn't exist,
// which also ends here.
std::optional<QString> LocalRecordingStore::inFolder(const QString& path) const
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder_).canonicalFilePath();
    if (canonical.isEmpty() || canonicalFolder.isEmpty() || !QFileInfo(canonical).isFile())
        return std::nullopt;
    // The file must lie directly in the folder: sub/recording-1.wav has the parent "sub" and is
    // refused.
    if (QFileInfo(canonical).absolutePath() != canonicalFolder)
        return std::nullopt;
    return file.absoluteFilePath();
}

QCoro::Task<std::optional<QUrl>> LocalRecordingStore::matchLocalRecording(TranscriptRecord record) const
{
    // Without a positive duration neither the end time nor the length can be compared.
    if (!record.duration || !(*record.duration > 0))
        co_return std::nullopt;
    const double duration = *record.duration;
    const std::vector<Timestamp> references = referenceTimes(record);
    if (references.empty())
        co_return std::nullopt;
    // Three percent of the length, but at least 5 seconds: 60 seconds allow 5, 600 seconds allow
    // 18.
    const double tolerance = std::max(0.03 * duration, 5.0);

    std::optional<QUrl> best;
    double bestOffset = 0;
    for (const Candidate& candidate : localRecordingCandidates()) {
        // The time test comes first because it needs no file access beyond the listing, while the
        // duration has to be loaded from the media file.
        const std::optional<double> offset = closestOffset(candidate.modified, references, duration);
        if (!offset)
            continue;
        const QString path = candidate.url.toLocalFile();
        const std::optional<double> fileDuration = co_await loadDuration_(path);
        // An unreadable or non-finite duration rules the file out, however well its time fits.
        if (!fileDuration || !std::isfinite(*fileDuration) || std::abs(*fileDuration - duration) > tolerance)
            continue;
        // Among the files of fitting length, the one closest to the expected end wins. On a tie
        // the first one listed stays, and the listing is unsorted.
        if (!best || std::abs(*offset) < std::abs(bestOffset)) {
            best = candidate.url;
            bestOffset = *offset;
        }
    }
    co_return best;
}

std::vector<LocalRecordingStore::Candidate> LocalRecordingStore::localRecordingCandidates() const
{
    const QDir folder(folder_);
    if (!folder.exists())
        return {};
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Splits at the last dot: "recording-1.m4a" gives "recording-1" and "m4a", while
    // "recording-1.tmp.wav" keeps a dot in its stem and is refused below. A name without a dot has
    // no extension.
    const auto split = [](const QString& name) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? std::pair{name, QString()} : std::pair{name.left(dot), name.mid(dot + 1)};
    };
    // Collected in a pass of its own, because in an unsorted listing a WAV can come before its
    // M4A.
    QSet<QString> encoded;
    for (const QFileInfo& entry : entries)
        if (const auto [stem, extension] = split(entry.fileName()); extension == QLatin1String("m4a"))
            encoded.insert(stem);

    const Timestamp now = clock_.now();
    std::vector<Candidate> candidates;
    for (const QFileInfo& entry : entries) {
        const auto [stem, extension] = split(entry.fileName());
        const bool wav = extension == QLatin1String("wav");
        if (!stem.startsWith(QLatin1String("recording-")) || stem.contains(QLatin1Char('.'))
            || !(wav || extension == QLatin1String("m4a")))
            continue;
        const QDateTime modifiedAt = entry.lastModified();
        if (!modifiedAt.isValid())
            continue;
        const Timestamp modified = timestamp::fromQDateTime(modifiedAt);
        // A WAV gives way to an M4A of the same stem, so one recording isn't offered twice. It is
        // also passed over until 30 seconds after its last change, when it may still be in use; a
        // modification time in the future counts as recent too. M4A files have no such wait.
        if (wav && (encoded.contains(stem) || now - modified < std::chrono::seconds(30)))
            continue;
        candidates.push_back({QUrl::fromLocalFile(entry.absoluteFilePath()), modified});
    }
    return candidates;
}

// An id without a row updates nothing and raises no error.
void LocalRecordingStore::recordLocalFile(SQLite::Database& db, const QString& storedMediaFileJSON,
                                          const QString& memoryId)
{
    SQLite::Statement update(db, "UPDATE transcript SET file = ?, fileExists = 1 WHERE id = ?");
    update.bind(1, storedMediaFileJSON.toStdString());
    update.bind(2, memoryId.toStdString());
    update.exec();
}

QCoro::Task<std::optional<double>> LocalRecordingStore::loadMediaDuration(QString path)
{
    // Probing the file runs on Qt's global thread pool, so the awaiting thread isn't blocked. The
    // lambda holds its own copy of the path.
    QFuture<std::optional<double>> loading = QtConcurrent::run([path] { return AudioFileReader::mediaDuration(path); });
    co_return co_await loading;
}

} // namespace keldra
