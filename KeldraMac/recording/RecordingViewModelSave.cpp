// The save of a stopped recording: the bounded wait for chunks in flight, the commit through
// "/api/private/transcribe-manage", and the hand-off of the audio upload and the post-stop work.

#include "recording/RecordingViewModel.h"

#include "api/APIClient.h"
#include "api/models/TranscriptCommitRequest.h"
#include "api/catalog/TranscriptionEndpoints.h"
#include "audio/AudioRecorder.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/JsonCoder.h"
#include "core/Timestamp.h"
#include "recording/RecordingFollowUp.h"
#include "storage/AppDatabase.h"

#include <QUrl>

namespace keldra {

namespace {

constexpr std::chrono::seconds pendingChunksWait{30};
// The wait looks again every 200 ms, so it goes on for at most a moment longer than the 30 seconds
// and at most about that long after the last chunk is done.
constexpr std::chrono::milliseconds pendingChunksPoll{200};

} // namespace

std::chrono::steady_clock::time_point RecordingViewModel::logStopStep(const QString& label,
                                                                      std::chrono::steady_clock::time_point since,
                                                                      const Clock& clock)
{
    const auto now = clock.monotonicNow();
    const double seconds = std::chrono::duration<double>(now - since).count();
    printLine(lcAudio, QtInfoMsg,
              QStringLiteral("[RecordingViewModel] stopRecording: %1 took %2 seconds").arg(label).arg(seconds));
    // Returned so that the caller can time the next step from the point where this one ended.
    return now;
}

QCoro::Task<void> RecordingViewModel::waitForPendingChunks()
{
    const Bound bound(this);
    const Timestamp deadline = clock_.now() + pendingChunksWait;
    const Sleep sleep = sleep_;
    // Ends when no chunk is pending or the deadline passes. Chunks still in flight then do not
    // hold up the save; stop() logs how many are left.
    while (pendingChunks_ > 0 && clock_.now() < deadline)
        co_await bound(sleep(pendingChunksPoll));
}

std::optional<StoredMediaFile> RecordingViewModel::recordedFile() const
{
    const std::optional<QString>& path = recorder_->audioFileURL();
    // An empty path counts as no file, so the commit does not name a recording that has no
    // location.
    if (!path || path->isEmpty())
        return std::nullopt;
    return StoredMediaFile{*path, QUrl::fromLocalFile(*path).toString()};
}

std::optional<QString> RecordingViewModel::recordingStartText() const
{
    const std::optional<Timestamp> started = recorder_->recordingStartedAt();
    if (!started)
        return std::nullopt;
    return recordingStartText(*started);
}

QString RecordingViewModel::recordingStartText(Timestamp started)
{
    // The Z in the format is quoted text, not a conversion, so toUTC must come first or local time
    // would be labelled as UTC. 14:00:05.250 at two hours ahead gives 12:00:05.250Z.
    return timestamp::toQDateTime(started).toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QCoro::Task<bool> RecordingViewModel::saveRecording()
{
    if (!memoryId_)
        co_return false;
    // The local engine takes its own path before the client is checked, so it can save without an
    // API client.
    if (engineType_ == TranscriptionEngineType::localWhisper)
        co_return co_await commitLocalTranscript(*memoryId_);
    if (!apiClient_)
        co_return false;
    const Bound bound(this);
    const QString id = *memoryId_;
    const std::optional<StoredMediaFile> file = recordedFile();
    // The local file record is written before the commit is sent, so it is attempted whether or
    // not the request later succeeds.
    co_await bound(saveLocalFileRecord(database_, file, id));

    TranscriptCommitRequest body;
    body.memoryId = id;
    body.session = recorder_->sourceSessionAnchor();
    body.file = file;
    body.recordingStart = recordingStartText();
    body.captureType = selection_.captureType;
    body.captureInputs = selection_.captureInputs;
    // Has a value when autoStop set a trim point for a recording without speech; otherwise the
    // field stays empty and no trim is asked for.
    body.trimFromSeconds = trimLinesFrom_;
    // The commit and the steps that follow it are held before the request goes out. sendCommit
    // then settles that entry as committed or dropped, so it has to exist first. The body is
    // copied here and moved on the next line.
    co_await bound(holdCommit(body));
    co_return co_await bound(sendCommit(std::move(body)));
}

QCoro::Task<void> RecordingViewModel::holdCommit(TranscriptCommitRequest body)
{
    std::optional<QString> recording;
    std::optional<QString> sources;
    // The uploads are sorted by kind into two slots; a slot without a file stays empty. The list
    // comes from the same function finishAudioUpload uses, so what is held as owed and what is
    // uploaded are chosen by the same rules.
    for (const auto& [file, kind] : uploadsAfterCommit())
        (kind == MemoryAudioKind::recording ? recording : sources) = file.toLocalFile();
    std::vector<RecordingFollowUp::Owed> after = RecordingFollowUp::stepsAfterCommit(recording, sources, selection_);
    // A named local: g++ 12 may destroy a temporary of a co_await expression twice.
    std::shared_ptr<DatabasePool> pool = database_ ? database_->dbQueue() : nullptr;
    co_await RecordingFollowUp::hold(std::move(pool), std::move(body), std::move(after));
}

QCoro::Task<bool> RecordingViewModel::sendCommit(TranscriptCommitRequest body)
{
    const Bound bound(this);
    // Taken before the body is moved into the request, since both outcomes below need the id.
    const QString id = body.memoryId;
    const std::shared_ptr<DatabasePool> pool = database_ ? database_->dbQueue() : nullptr;
    std::exception_ptr failure;
    // The exception is kept in a variable instead of being handled in a catch block, because C++
    // does not allow co_await inside a handler and the failure path has to await the drop.
    co_await bound(keepingFailure(postCommit(apiClient_, std::move(body)), failure));
    if (!failure) {
        co_await bound(RecordingFollowUp::committed(pool, id));
        co_return true;
    }
    co_await bound(RecordingFollowUp::drop(pool, id));
    setError(QStringLiteral("Failed to save recording: ") + describe(failure));
    co_return false;
}

QCoro::Task<void> RecordingViewModel::postCommit(std::shared_ptr<APIClient> client, TranscriptCommitRequest body)
{
    // The endpoints object refers to the client, which the by-value shared pointer keeps alive
    // until the request ends.
    const TranscriptionEndpoints endpoints(*client);
    co_await endpoints.commitTranscript(std::move(body));
}

std::vector<std::pair<QUrl, MemoryAudioKind>> RecordingViewModel::uploadsAfterCommit() const
{
    const std::optional<QString>& recording = recorder_->audioFileURL();
    // A result that is not empty therefore implies a memory id and a client, which
    // finishAudioUpload relies on when it dereferences memoryId_.
    if (engineType_ == TranscriptionEngineType::localWhisper || !memoryId_ || !apiClient_ || !recording)
        return {};
    // The recording comes first and the sources file is added only beside it, so there is no
    // upload of sources alone.
    std::vector<std::pair<QUrl, MemoryAudioKind>> files{{QUrl::fromLocalFile(*recording), MemoryAudioKind::recording}};
    if (const std::optional<QString>& sources = recorder_->savedSourcesFileURL())
        files.emplace_back(QUrl::fromLocalFile(*sources), MemoryAudioKind::sources);
    return files;
}

void RecordingViewModel::finishAudioUpload(std::shared_ptr<LocalWork::Lease> lease)
{
    std::vector<std::pair<QUrl, MemoryAudioKind>> files = uploadsAfterCommit();
    if (files.empty()) {
        // With nothing to upload, no task takes the lease over, so it has to end here or the work
        // would go on counting as active.
        endLease(lease);
        return;
    }
    // Everything the upload needs is captured by value and the view model is not, so it can go on
    // after the screen has closed.
    detach(
        [client = apiClient_, id = *memoryId_, files = std::move(files), lease = std::move(lease), sleep = sleep_,
         pool = database_ ? database_->dbQueue() : nullptr]() -> QCoro::Task<void> {
            for (const auto& upload : files) {
                // The files go up one after the other. Each result, false included, is passed to
                // settle for its own step, so a failed recording upload does not keep the sources
                // file from being tried.
                const bool answered = co_await uploadRecordingAudio(client, id, upload.first, upload.second, sleep);
                const auto step = upload.second == MemoryAudioKind::recording ? RecordingFollowUp::Step::recording
                                                                              : RecordingFollowUp::Step::sources;
                co_await RecordingFollowUp::settle(pool, id, step, answered);
            }
            endLease(lease);
        },
        QStringLiteral("RecordingViewModel"));
}

void RecordingViewModel::startPostStopWork()
{
    if (!memoryId_ || !apiClient_)
        return;
    // A snapshot of the calendar, attendee and selection values at the stop, so later changes on
    // the screen do not reach this work.
    PostStopWork work{apiClient_,
                      *memoryId_,
                      calendarLinkTarget_,
                      calendarLinkIsAutomatic_,
                      rejectedCalendarEventId_,
                      attendees_,
                      selection_.captureType,
                      selection_.captureInputs,
                      database_ ? database_->dbQueue() : nullptr};
    // The work outlives the screen: only its notes and summarising steps need the session.
    detach([session = this, owned = Bound(this), work = std::move(work)]() {
        return runPostStopWork(session, owned, work);
    }, QStringLiteral("RecordingViewModel"));
}

} // namespace keldra
