// The commit of an on-device transcript, the local file record, the audio upload and the work
// after a recording was saved (calendar link, notes, participants, summary).

#include "recording/RecordingViewModel.h"

#include "api/APIClient.h"
#include "api/catalog/MemoryEndpoints.h"
#include "api/models/AttendeesUpdateRequest.h"
#include "api/models/MemoryReplies.h"
#include "api/models/TranscriptCommitRequest.h"
#include "audio/AudioRecorder.h"
#include "audio/LocalRecordingStore.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/JsonCoder.h"
#include "logging/RemoteLog.h"
#include "recording/RecordingFollowUp.h"
#include "recording/TranscriptSegments.h"
#include "speech/LocalWhisperTranscriptionEngine.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra {

namespace {

// Used by the audio upload only; the participants are retried without a pause.
constexpr std::chrono::seconds uploadRetryWait{3};
// Total tries, the first included, for the audio upload and for the participants.
constexpr int networkAttempts = 2;

void logRecording(RemoteLog::Level level, const QString& message, const QString& category,
                  QMap<QString, QString> properties)
{
    if (const std::shared_ptr<RemoteLog> log = RemoteLog::current())
        log->logFields(level, message, category, properties);
}

// The lines to save: those before the trim point, in chunk and segment order, in their saved form.
std::vector<QString> savedLines(std::vector<RecordingViewModel::LiveTranscriptLine> lines,
                                std::optional<double> trimFrom)
{
    // Judged by the start alone. With a trim point of 60, a line starting at 59.9 is kept whole
    // even if it runs past 60, and one starting at exactly 60 is dropped.
    if (trimFrom)
        std::erase_if(lines, [&](const auto& line) { return !(line.startSeconds < *trimFrom); });
    std::vector<QString> texts;
    texts.reserve(lines.size());
    for (const auto& line : RecordingViewModel::orderedLines(std::move(lines)))
        texts.push_back(line.savedText());
    return texts;
}

// Compact JSON with each "/" escaped, as the backend's other clients write it.
QString rawOutputJSON(const std::vector<QString>& lines)
{
    json::Json array = json::Json::array();
    for (const QString& line : lines)
        array.push_back(line.toStdString());
    // Done on the finished text, since dump() leaves slashes bare. JSON reads "\/" as "/", so a
    // parser gets the same lines back.
    return QString::fromStdString(array.dump()).replace(QLatin1Char('/'), QLatin1String("\\/"));
}

} // namespace

// Saves in a fixed order: hold the commit, mark the row done, record the file, send. It returns
// false without a database, client or lines, or if the row can't be written; after that the result
// is that of sendCommit.
QCoro::Task<bool> RecordingViewModel::commitLocalTranscript(QString memoryId)
{
    if (!database_ || !apiClient_)
        co_return false;
    const Bound bound(this);
    // Taken once, before the first await, so the request and the local row carry the same lines
    // even if the live transcript changes meanwhile.
    const std::vector<QString> lines = savedLines(transcriptLines_, trimLinesFrom_);
    // Stops before anything is held or written, so the row keeps its state when trimming has left
    // no lines.
    if (lines.empty()) {
        setError(QStringLiteral("No transcript to save"));
        co_return false;
    }
    const std::optional<StoredMediaFile> file = recordedFile();
    TranscriptCommitRequest body;
    body.memoryId = memoryId;
    body.lines = lines;
    // The anchor and the words go along only when there is source activity. Words come only from a
    // local Whisper engine; for another engine, or none, the cast gives null and the field stays
    // unset.
    if (std::optional<SourceActivityFrames> frames = recorder_->recordingSourceActivity()) {
        body.activity = std::vector<SourceActivityFrames>{std::move(*frames)};
        body.session = recorder_->sourceSessionAnchor();
        if (const auto* local = dynamic_cast<const LocalWhisperTranscriptionEngine*>(transcriptionEngine_.get()))
            body.words = local->collectedWords();
    }
    body.file = file;
    body.recordingStart = recordingStartText();
    body.captureType = selection_.captureType;
    body.captureInputs = selection_.captureInputs;
    // Held before the row reads "done": from then on no recovery would commit it.
    co_await bound(holdCommit(body));

    const QString rawOutput = rawOutputJSON(lines);
    const QString updatedAt = databaseTimestampText(clock_.now());
    std::exception_ptr failure;
    // Captures copies of its strings, because the write is run by the database queue and not at
    // this point.
    auto update = [rawOutput, updatedAt, memoryId](SQLite::Database& db) {
        updateRawOutput(db, rawOutput, updatedAt, memoryId);
    };
    co_await bound(keepingFailure(database_->dbQueue()->writeAsync(std::move(update)), failure));
    if (failure) {
        // The row was not marked done, so the commit held above is withdrawn before the error is
        // shown.
        co_await bound(RecordingFollowUp::drop(database_->dbQueue(), memoryId));
        setError(QStringLiteral("Failed to save recording: ") + describe(failure));
        co_return false;
    }
    // Comes after the row is written. A failure to record the file is only printed there and
    // doesn't keep the transcript from being sent.
    co_await bound(saveLocalFileRecord(database_, file, memoryId));
    co_return co_await bound(sendCommit(std::move(body)));
}

// Without a file or database there is nothing to do. The file is stored as JSON text, encoded
// before the write so that the queued work needs only two strings.
QCoro::Task<void> RecordingViewModel::saveLocalFileRecord(std::shared_ptr<AppDatabase> database,
                                                          std::optional<StoredMediaFile> file, QString memoryId)
{
    if (!file || !database)
        co_return;
    json::Json encoded;
    to_json(encoded, *file);
    const QString text = QString::fromStdString(encoded.dump());
    try {
        auto record = [text, memoryId](SQLite::Database& db) { LocalRecordingStore::recordLocalFile(db, text, memoryId); };
        co_await database->dbQueue()->writeAsync(std::move(record));
    } catch (const std::exception&) {
        printLine(lcAudio, QtInfoMsg,
                  QStringLiteral("[RecordingViewModel] Could not record the recording's file locally: ")
                      + describe(std::current_exception()));
    }
}

// Sets both status columns together with the text in one statement, so the row can't read "done"
// without its transcript. The bind numbers follow the order of the question marks, the id being
// the fifth.
void RecordingViewModel::updateRawOutput(SQLite::Database& db, const QString& rawOutput, const QString& updatedAt,
                                         const QString& memoryId)
{
    SQLite::Statement statement(db, "UPDATE transcript\n"
                                    "SET rawOutput = ?, processingStatus = ?, status = ?, updatedAt = ?\n"
                                    "WHERE id = ?");
    statement.bind(1, rawOutput.toStdString());
    statement.bind(2, "done");
    statement.bind(3, "done");
    statement.bind(4, updatedAt.toStdString());
    statement.bind(5, memoryId.toStdString());
    statement.exec();
}

// Works from its arguments alone and reads no session state. True means the audio was uploaded;
// once the tries are used up, RecordingFollowUp::answered decides the result from the failure. The
// wait is passed in as a function, so a caller can supply its own.
QCoro::Task<bool> RecordingViewModel::uploadRecordingAudio(std::shared_ptr<APIClient> client, QString memoryId,
                                                           QUrl file, MemoryAudioKind kind, Sleep sleep)
{
    const QString kindText = memory_audio_kind::toRaw(kind);
    const MemoryEndpoints endpoints(*client);
    std::exception_ptr failure;
    for (int attempt = 1; attempt <= networkAttempts; ++attempt) {
        try {
            co_await endpoints.uploadMemoryAudio(memoryId, file, kind);
            logRecording(RemoteLog::Level::info, QStringLiteral("Saved recording audio"), QStringLiteral("Recording"),
                         {{QStringLiteral("memoryId"), memoryId}, {QStringLiteral("kind"), kindText}});
            co_return true;
        } catch (const std::exception&) {
            // Kept beyond the handler, as the log and the final result need it, and because C++
            // allows no co_await inside a handler the wait has to come after it.
            failure = std::current_exception();
        }
        // The message names the failure only: the signed storage address never reaches a log.
        logRecording(RemoteLog::Level::warning, QStringLiteral("Recording audio upload failed"),
                     QStringLiteral("Recording"),
                     {{QStringLiteral("memoryId"), memoryId},
                      {QStringLiteral("kind"), kindText},
                      {QStringLiteral("attempt"), QString::number(attempt)},
                      {QStringLiteral("error"), describe(failure)}});
        co_await sleep(uploadRetryWait);
    }
    // Only the last failure counts, since each try overwrites the one before.
    co_return RecordingFollowUp::answered(failure);
}

// Runs the steps one after another: link, notes, participants, then the summary, which is asked
// for only when the earlier ones have succeeded or given up. The requests use the copies in work;
// the session pointer is touched only inside the functions passed to whileOwned, so new code
// needing the session belongs there too.
QCoro::Task<void> RecordingViewModel::runPostStopWork(RecordingViewModel* session, Bound owned, PostStopWork work)
{
    co_await sendCalendarLink(work.client, work.memoryId, work.calendarLinkTarget, work.calendarLinkIsAutomatic,
                              work.rejectedCalendarEventId);
    // Notes get one more try if the first reports false. The second result isn't read, so notes
    // that fail twice don't hold up the summary.
    std::function<QCoro::Task<void>(Bound)> savingNotes = [session](Bound bound) -> QCoro::Task<void> {
        const bool saved = co_await bound(session->saveNotes());
        if (!saved)
            co_await bound(session->saveNotes());
    };
    co_await whileOwned(owned, std::move(savingNotes));
    // An empty list sends no request, so it can't be used to clear the participants.
    if (!work.attendees.isEmpty())
        co_await sendAttendees(work);
    logRecording(RemoteLog::Level::info, QStringLiteral("Triggering summarization"), QStringLiteral("Analytics"),
                 {{QStringLiteral("memoryId"), work.memoryId}});
    std::function<QCoro::Task<void>(Bound)> showingSummarising = [session](Bound) -> QCoro::Task<void> {
        session->setIsSummarizing(true);
        co_return;
    };
    co_await whileOwned(owned, std::move(showingSummarising));
    // Asked outside whileOwned, since it needs only the values in work. The result is passed to
    // settle either way, so the follow-up learns of a failure as well.
    const bool answered = co_await triggerSummary(work.client, work.memoryId, work.captureType, work.captureInputs);
    co_await RecordingFollowUp::settle(work.followUp, work.memoryId, RecordingFollowUp::Step::summary, answered);
    // Runs after a failed trigger too, because triggerSummary turns a std::exception into a
    // result; otherwise the summarising state would stay on. The status observer is released only
    // now, at the end of the work.
    std::function<QCoro::Task<void>(Bound)> endingSummarising = [session](Bound) -> QCoro::Task<void> {
        session->setIsSummarizing(false);
        session->releaseStatusObserver();
        co_return;
    };
    co_await whileOwned(owned, std::move(endingSummarising));
}

// Makes a single try. Success gives true, while a failure is printed and
// RecordingFollowUp::answered decides what it counts as.
QCoro::Task<bool> RecordingViewModel::triggerSummary(std::shared_ptr<APIClient> client, QString memoryId,
                                                     QString captureType,
                                                     std::map<QString, CaptureInputValue> captureInputs)
{
    try {
        MemorySummarizeBody body;
        body.captureType = std::move(captureType);
        body.captureInputs = std::move(captureInputs);
        const MemoryEndpoints endpoints(*client);
        co_await endpoints.summarizeMemory(memoryId, std::move(body));
        co_return true;
    } catch (const std::exception&) {
        printLine(lcAudio, QtInfoMsg,
                  QStringLiteral("[RecordingViewModel] Summarization trigger failed: ")
                      + describe(std::current_exception()));
        co_return RecordingFollowUp::answered(std::current_exception());
    }
}

// Holds work by reference, which lasts because runPostStopWork owns it and awaits this call.
QCoro::Task<void> RecordingViewModel::sendAttendees(const PostStopWork& work)
{
    // Built once, outside the loop, as both tries send the same names.
    const std::vector<QString> names(work.attendees.begin(), work.attendees.end());
    const MemoryEndpoints endpoints(*work.client);
    for (int attempt = 1; attempt <= networkAttempts; ++attempt) {
        QString failure;
        try {
            co_await endpoints.setMemoryAttendees(work.memoryId, names);
            co_return;
        } catch (const std::exception&) {
            failure = describe(std::current_exception());
        }
        // Each failed try leaves its own entry with its number. After the second the loop runs out
        // and the coroutine ends normally, so the summary is still requested.
        logRecording(RemoteLog::Level::warning, QStringLiteral("Participants not saved"), QStringLiteral("Recording"),
                     {{QStringLiteral("memoryId"), work.memoryId},
                      {QStringLiteral("attempt"), QString::number(attempt)},
                      {QStringLiteral("error"), failure}});
    }
}

} // namespace keldra
