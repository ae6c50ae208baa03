#include "recording/InterruptedRecordingRecovery.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/models/TranscriptCommitRequest.h"
#include "app/AccountDatabaseFollower.h"
#include "audio/AudioChunkProcessor.h"
#include "audio/AudioEncoder.h"
#include "audio/LocalRecordingStore.h"
#include "audio/RecordingFile.h"
#include "auth/LocalWork.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/JsonCoder.h"
#include "core/ServerDate.h"
#include "core/TimerSleep.h"
#include "recording/CaptureSelection.h"
#include "recording/RecordingFollowUp.h"
#include "recording/RecordingViewModel.h"
#include "speech/CloudTranscriptionEngine.h"
#include "speech/TranscriptionEngine.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/TranscriptRecord.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

const QString recoveryTag = QStringLiteral("InterruptedRecordingRecovery");

void report(const QString& line)
{
    printLine(lcAudio, QtInfoMsg, QStringLiteral("[InterruptedRecordingRecovery] ") + line);
}

// The memories being recovered: an account opened again meanwhile must not recover them twice.
QSet<QString>& underRecovery()
{
    static QSet<QString> ids;
    return ids;
}

// The recording's audio as it is kept, its length in seconds, and the audio after its last whole
// chunk, which the recording never sent for transcription.
struct RecoveredAudio {
    QString path;
    double seconds = 0;
    std::optional<AudioChunkProcessor::AudioChunkPayload> finalChunk;
};

// The chunk length of the engine the recordings are made with; none for the on-device engine,
// whose lines went with the program.
std::optional<double> serverChunkSeconds()
{
    switch (transcription_settings::currentEngineType()) {
    case TranscriptionEngineType::cloud:
        return RecordingViewModel::cloudChunkDurationSeconds;
    case TranscriptionEngineType::appleSpeech:
        return RecordingViewModel::appleSpeechChunkDurationSeconds;
    case TranscriptionEngineType::localWhisper:
        break;
    }
    return std::nullopt;
}

// What the stop would have sent as its final chunk: the repaired file's audio from the last chunk
// boundary on, as the recorder's processor cuts it (16 kHz mono).
std::optional<AudioChunkProcessor::AudioChunkPayload> finalChunkOf(const QString& wav, double seconds)
{
    const std::optional<double> chunkSeconds = serverChunkSeconds();
    if (!chunkSeconds)
        return std::nullopt;
    constexpr qint64 bytesPerSecond = 16000 * 2;
    const auto chunkBytes = static_cast<qint64>(*chunkSeconds * bytesPerSecond);
    const auto pcmBytes = static_cast<qint64>(std::llround(seconds * bytesPerSecond));
    const qint64 index = pcmBytes / chunkBytes;
    QFile file(wav);
    if (pcmBytes % chunkBytes == 0 || !file.open(QIODevice::ReadOnly)
        || !file.seek(AudioChunkProcessor::wavHeaderSize + index * chunkBytes))
        return std::nullopt;
    const QByteArray pcm = file.read(pcmBytes - index * chunkBytes);
    const double start = static_cast<double>(index) * *chunkSeconds;
    return AudioChunkProcessor::AudioChunkPayload{
        AudioChunkProcessor::wavHeader(1, 16000, static_cast<std::uint64_t>(pcm.size())) + pcm, start,
        start + static_cast<double>(pcm.size()) / bytesPerSecond, index};
}

// Repairs a WAV file the recording left and gives its length; none while a recording still writes it.
QCoro::Task<std::optional<double>> repairedSeconds(QString wav, QString memoryId)
{
    const RecordingFile::Repair repair = co_await QtConcurrent::run(&RecordingFile::repair, wav);
    if (repair.outcome == RecordingFile::Outcome::unreadable)
        report(QStringLiteral("%1 of memory %2 is no recording that can be repaired")
                   .arg(QFileInfo(wav).fileName(), memoryId));
    if (repair.outcome != RecordingFile::Outcome::repaired)
        co_return std::nullopt;
    co_return repair.seconds;
}

// The encoded copy the stop would have made, or the WAV itself when encoding fails.
QCoro::Task<QString> encodedCopy(QString wav)
{
    try {
        const QUrl copy = co_await AudioEncoder::encodeM4A(QUrl::fromLocalFile(wav));
        co_return copy.toLocalFile();
    } catch (const std::exception& error) {
        report(QStringLiteral("M4A encoding failed, keeping WAV: ") + QString::fromUtf8(error.what()));
    }
    co_return wav;
}

QCoro::Task<std::vector<TranscriptRecord>> interruptedRows(std::shared_ptr<DatabasePool> pool)
{
    auto read = [](SQLite::Database& db) {
        SQLite::Statement rows(db, "SELECT * FROM transcript WHERE status = 'recording'");
        std::vector<TranscriptRecord> found;
        while (rows.executeStep())
            found.push_back(TranscriptRecord::fromRow(rows));
        return found;
    };
    co_return co_await pool->readAsync(std::move(read));
}

// The encoded copy beside the recording's file, as its stop or an earlier recovery left it.
QCoro::Task<std::optional<RecoveredAudio>> encodedAudio(const LocalRecordingStore& store, QFileInfo named)
{
    const std::optional<QString> m4a =
        store.inFolder(QDir(named.path()).filePath(named.completeBaseName() + QStringLiteral(".m4a")));
    if (!m4a)
        co_return std::nullopt;
    const std::optional<double> seconds = co_await LocalRecordingStore::loadMediaDuration(*m4a);
    if (!seconds)
        co_return std::nullopt;
    co_return RecoveredAudio{*m4a, *seconds, std::nullopt};
}

// The WAV file a recording was writing, repaired and encoded as its stop would have; or, when the
// WAV is gone, its M4A copy: a stop or a recovery encodes before it commits, and a kill while the
// commit was under way leaves the row on the copy. None while a recording still writes the file,
// and for rows that name no recording of the folder.
QCoro::Task<std::optional<RecoveredAudio>> recoveredAudio(const LocalRecordingStore& store, const TranscriptRecord& row)
{
    const std::optional<StoredMediaFile> stored = StoredMediaFile::decoded(row.file);
    if (!stored)
        co_return std::nullopt;
    const QFileInfo named(stored->originalPath);
    if (!named.fileName().startsWith(QLatin1String("recording-"))
        || (named.suffix() != QLatin1String("wav") && named.suffix() != QLatin1String("m4a")))
        co_return std::nullopt;
    const std::optional<QString> wav = named.suffix() == QLatin1String("wav") ? store.inFolder(named.filePath())
                                                                              : std::nullopt;
    if (!wav)
        co_return co_await encodedAudio(store, named);
    const std::optional<double> seconds = co_await repairedSeconds(*wav, row.id);
    if (!seconds)
        co_return std::nullopt;
    std::optional<AudioChunkProcessor::AudioChunkPayload> finalChunk = finalChunkOf(*wav, *seconds);
    QString kept = co_await encodedCopy(*wav);
    co_return RecoveredAudio{std::move(kept), *seconds, std::move(finalChunk)};
}

// The two sources side by side, which the stop uploads beside the recording, encoded (by an earlier
// attempt, or now).
QCoro::Task<std::optional<QString>> recoveredSources(const LocalRecordingStore& store, QString recording,
                                                     QString memoryId)
{
    const QFileInfo kept(recording);
    const QString stem = QDir(kept.path()).filePath(kept.completeBaseName() + QStringLiteral(".sources"));
    const std::optional<QString> wav = store.inFolder(stem + QStringLiteral(".wav"));
    if (!wav)
        co_return store.inFolder(stem + QStringLiteral(".m4a"));
    if (!co_await repairedSeconds(*wav, memoryId))
        co_return std::nullopt;
    co_return co_await encodedCopy(*wav);
}

// The commit the stop would have sent, from what the row kept of the recording.
TranscriptCommitRequest commitOf(const TranscriptRecord& row, const QString& audio, const CaptureSelection& selection)
{
    TranscriptCommitRequest body;
    body.memoryId = row.id;
    body.file = StoredMediaFile{audio, QUrl::fromLocalFile(audio).toString()};
    if (const std::optional<Timestamp> started = row.date ? parseServerDate(*row.date) : std::nullopt)
        body.recordingStart = RecordingViewModel::recordingStartText(*started);
    body.captureType = selection.captureType;
    body.captureInputs = selection.captureInputs;
    return body;
}

QCoro::Task<void> recordRecoveredAudio(std::shared_ptr<DatabasePool> pool, QString memoryId, RecoveredAudio audio)
{
    json::Json encoded;
    to_json(encoded, StoredMediaFile{audio.path, QUrl::fromLocalFile(audio.path).toString()});
    const QString file = QString::fromStdString(encoded.dump());
    auto write = [&](SQLite::Database& db) {
        LocalRecordingStore::recordLocalFile(db, file, memoryId);
        SQLite::Statement duration(db, "UPDATE transcript SET duration = ? WHERE id = ?");
        duration.bind(1, audio.seconds);
        duration.bind(2, memoryId.toStdString());
        duration.exec();
    };
    co_await pool->writeAsync(std::move(write));
}

// The notice of an earlier attempt goes; the sync brings the backend's own values after.
QCoro::Task<void> clearNotice(std::shared_ptr<DatabasePool> pool, QString memoryId)
{
    auto write = [&](SQLite::Database& db) {
        SQLite::Statement notice(db, "UPDATE transcript SET processingStatus = 'processing', progress = NULL "
                                     "WHERE id = ? AND processingStatus = 'failed'");
        notice.bind(1, memoryId.toStdString());
        notice.exec();
    };
    co_await pool->writeAsync(std::move(write));
}

bool owesCommit(const std::vector<RecordingFollowUp::Owed>& owed)
{
    return std::any_of(owed.begin(), owed.end(), [](const RecordingFollowUp::Owed& step) {
        return step.step == RecordingFollowUp::Step::commit;
    });
}

// Sent as the stop sends its final chunk, before the commit that gathers the chunks' texts; a
// failure leaves the transcript without it, the audio keeps it.
QCoro::Task<void> sendFinalChunk(std::shared_ptr<APIClient> client, QString memoryId,
                                 AudioChunkProcessor::AudioChunkPayload chunk)
{
    const CloudTranscriptionModel model = transcription_settings::currentEngineType() == TranscriptionEngineType::cloud
        ? transcription_settings::currentCloudModel()
        : CloudTranscriptionModel::chirp3;
    CloudTranscriptionEngine engine(*client, memoryId, QUuid::createUuid().toString(QUuid::WithoutBraces), model);
    try {
        auto sending = engine.transcribe(chunk.wavData, chunk.index, chunk.start, chunk.end, ChunkSourceContext{});
        co_await std::move(sending);
    } catch (const std::exception&) {
        report(QStringLiteral("The final chunk of memory %1 was not transcribed: %2")
                   .arg(memoryId, describe(std::current_exception())));
    }
}

// Keeps and commits the recording the row names; the steps after its commit once it is answered,
// none without audio or when the commit failed.
QCoro::Task<std::optional<std::vector<RecordingFollowUp::Owed>>> commitRecovered(std::shared_ptr<AppDatabase> database,
                                                                                 std::shared_ptr<APIClient> client,
                                                                                 QString folder, TranscriptRecord row)
{
    // Quitting and switching accounts wait until the recording is kept and committed, or its
    // commit's failure is written, as after a stop; the steps after it take their own.
    const RecordingViewModel::HeldLease lease{LocalWork::shared().begin(LocalWork::Kind::finalizing)};
    const std::shared_ptr<DatabasePool> pool = database->dbQueue();
    const LocalRecordingStore store(folder, Clock::system(), &LocalRecordingStore::loadMediaDuration);
    const std::optional<RecoveredAudio> audio = co_await recoveredAudio(store, row);
    if (!audio)
        co_return std::nullopt;
    const std::optional<QString> sources = co_await recoveredSources(store, audio->path, row.id);
    co_await recordRecoveredAudio(pool, row.id, *audio);
    report(QStringLiteral("Recovered %1 (%2 seconds) of memory %3")
               .arg(QFileInfo(audio->path).fileName(), QString::number(audio->seconds, 'f', 1), row.id));

    if (audio->finalChunk)
        co_await sendFinalChunk(client, row.id, *audio->finalChunk);

    const CaptureSelection selection(row.captureType.value_or(QStringLiteral("meeting-notes")), row.captureInputs);
    // Named locals, not temporaries in the awaited calls: g++ 12 destroys those twice.
    std::vector<RecordingFollowUp::Owed> after = RecordingFollowUp::stepsAfterCommit(audio->path, sources, selection);
    const auto commit = commitOf(row, audio->path, selection);
    co_await RecordingFollowUp::hold(pool, commit, after);
    std::exception_ptr failure;
    co_await keepingFailure(RecordingViewModel::postCommit(client, commit), failure);
    if (failure) {
        co_await RecordingFollowUp::drop(pool, row.id);
        const bool refused = RecordingFollowUp::answered(failure);
        report(QStringLiteral("The commit of memory %1 failed: %2").arg(row.id, describe(failure)));
        const QString notice = refused ? RecordingFollowUp::refusedNotice(userFacingMessage(failure, describe(failure)))
                                       : InterruptedRecordingRecovery::unreachableNotice();
        co_await RecordingFollowUp::markUnsaved(pool, row.id, refused, notice);
        co_return std::nullopt;
    }
    co_await clearNotice(pool, row.id);
    co_await RecordingFollowUp::committed(pool, row.id);
    co_return after;
}

} // namespace

const QString& InterruptedRecordingRecovery::unreachableNotice()
{
    static const QString notice = QStringLiteral("This recording was cut short and is not saved to your account yet. "
                                                 "Its audio is kept on this device and plays here; Keldra tries again "
                                                 "when it next starts.");
    return notice;
}

QCoro::Task<void> InterruptedRecordingRecovery::recover(std::shared_ptr<AppDatabase> database,
                                                        std::shared_ptr<APIClient> client, QString folder, Sleep sleep)
{
    std::vector<TranscriptRecord> rows;
    try {
        rows = co_await interruptedRows(database->dbQueue());
    } catch (const std::exception&) {
        report(QStringLiteral("Could not read the recordings left behind: ") + describe(std::current_exception()));
        co_return;
    }
    // Each memory is tried once a start: what its recovery left unanswered waits for the next.
    QSet<QString> tried;
    for (TranscriptRecord& row : rows) {
        const QString id = row.id;
        if (underRecovery().contains(id) || RecordingFollowUp::isClaimed(id))
            continue;
        tried.insert(id);
        underRecovery().insert(id);
        std::exception_ptr failure;
        co_await keepingFailure(recoverOne(database, client, folder, std::move(row), sleep), failure);
        underRecovery().remove(id);
        if (failure)
            report(QStringLiteral("Recovering memory %1 failed: %2").arg(id, describe(failure)));
    }
    co_await RecordingFollowUp::finishAll(database->dbQueue(), client, sleep, std::move(tried));
}

QCoro::Task<void> InterruptedRecordingRecovery::recoverOne(std::shared_ptr<AppDatabase> database,
                                                           std::shared_ptr<APIClient> client, QString folder,
                                                           TranscriptRecord row, Sleep sleep)
{
    const std::shared_ptr<DatabasePool> pool = database->dbQueue();
    // A stop or a recovery got as far as its commit: a commit cut off goes again as it was sent,
    // whether or not its audio is still there. A row the sync set back while its stop finished is
    // committed already, not committed again.
    const std::vector<RecordingFollowUp::Owed> owed = co_await RecordingFollowUp::owed(pool, row.id);
    if (!owed.empty()) {
        if (!owesCommit(owed))
            co_await RecordingFollowUp::committed(pool, row.id);
        co_await RecordingFollowUp::finish(pool, client, row.id, sleep);
        co_return;
    }
    const std::optional<std::vector<RecordingFollowUp::Owed>> after = co_await commitRecovered(database, client, folder, row);
    if (after)
        co_await RecordingFollowUp::run(pool, client, row.id, *after, sleep);
}

void InterruptedRecordingRecovery::followAccounts(AppModel& model)
{
    followAccountDatabases(model, [](std::shared_ptr<AppDatabase> database, std::shared_ptr<APIClient> client) {
        // The account's key is set before its database is handed to the sync.
        QString folder = AudioChunkProcessor::recordingsDirectory(AudioChunkProcessor::accountKey());
        detach([database = std::move(database), client = std::move(client), folder = std::move(folder)]() {
            return recover(database, client, folder, &timerSleep);
        }, recoveryTag);
    });
}

} // namespace keldra
