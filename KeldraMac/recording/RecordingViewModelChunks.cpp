// What the session does with each chunk and level the recorder hands it: one task per chunk runs
// the engine and merges the text as live lines, in chunk order whatever order the engines answer in.

#include "recording/RecordingViewModel.h"

#include "audio/AudioRecorder.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "recording/SourceAttribution.h"
#include "recording/TranscriptSegments.h"
#include "speech/CloudTranscriptionEngine.h"


#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

void console(const QString& line)
{
    printLine(lcMemories, QtInfoMsg, QStringLiteral("[RecordingViewModel] ") + line);
}

// Rethrows the stored exception to sort it by type. Error is tried first, so its user message is
// preferred to the plain what() text.
QString errorText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error.userMessage();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Rounds to the nearest millisecond, so 1.2346 s gives 1235. NaN and infinity become 0, and the
// clamp keeps huge values inside the 64-bit range, since converting a double that doesn't fit is
// undefined behaviour.
std::int64_t roundedMs(double seconds)
{
    const double ms = std::round(seconds * 1000);
    if (!std::isfinite(ms))
        return 0;
    return static_cast<std::int64_t>(std::clamp(ms, -9.0e15, 9.0e15));
}

// Without an anchor the answer is no, as it is for a transport other than these two.
bool hasHeadphones(const std::optional<SourceSessionAnchor>& anchor)
{
    return anchor
        && (anchor->outputRoute.transport == QLatin1String("bluetooth")
            || anchor->outputRoute.transport == QLatin1String("headphones"));
}

} // namespace

void RecordingViewModel::handleMeterUpdate(double duration, float level)
{
    setDuration(duration);
    setAudioLevel(level);
}

// Starts one task for the chunk and returns without waiting for it. Chunks therefore run side by
// side, and appendLiveLines has to sort out the order of their text.
void RecordingViewModel::handleChunk(AudioChunkProcessor::AudioChunkPayload payload)
{
    if (isDeleting_)
        return;
    // Fetched now, for exactly this chunk's byte count and start, and carried along with the
    // payload. It stays empty when the recorder has no source activity, and the session anchor
    // travels with chunk 0 only.
    std::optional<ChunkSourceContext> context;
    if (std::optional<SourceActivityFrames> frames = recorder_->sourceActivity(payload.wavData.size(), payload.start)) {
        context = ChunkSourceContext{std::move(frames), std::nullopt};
        if (payload.index == 0)
            context->session = recorder_->sourceSessionAnchor();
    }
    // The count and the map entry are in place before the task starts, because finishChunk takes
    // both back and a task that ends at once must find them.
    setPendingChunks(pendingChunks_ + 1);
    const QUuid taskId = QUuid::createUuid();
    // The map holds the stop source and the task holds a token of it. The two share one state, so
    // a stop requested before the map is cleared still reaches the task.
    const UploadTask task = std::make_shared<std::stop_source>();
    uploadTasks_.emplace(taskId, task);
    emit uploadTasksChanged();
    detach(
        this,
        [this, payload = std::move(payload), context = std::move(context), taskId, stop = task->get_token()](
            Bound bound) -> QCoro::Task<void> { co_await bound(runChunk(payload, context, taskId, stop)); },
        QStringLiteral("RecordingViewModel"));
}

// Runs one chunk from engine to live lines. On Apple speech a server upload follows, and its text
// fills in when the device made no lines. Each way out passes through finish, so the pending count
// also covers the upload.
QCoro::Task<void> RecordingViewModel::runChunk(AudioChunkProcessor::AudioChunkPayload payload,
                                               std::optional<ChunkSourceContext> context, QUuid taskId,
                                               std::stop_token stop)
{
    const Bound bound(this);
    // The engine stays alive through the call even if a new start replaces it meanwhile.
    const std::shared_ptr<TranscriptionEngine> engine = transcriptionEngine_;
    // A start counts its chunks from 0: a task of the recording before must not count down the new one's.
    const QString session = sessionId_;
    const auto finish = [this, &session, taskId] {
        if (sessionId_ == session)
            finishChunk(taskId);
    };
    // Even a chunk that never reaches an engine has to give back the count taken in handleChunk.
    if (stop.stop_requested() || isDeleting_ || !engine) {
        finish();
        co_return;
    }
    // Read together with the engine before the await, so the branches below judge the answer by
    // the engine that gave it, even if the setting changes meanwhile.
    const TranscriptionEngineType type = engineType_;
    std::optional<QString> text;
    std::exception_ptr failure;
    co_await bound(keepingFailure(transcribeChunk(engine, type, payload, context), text, failure));
    // Asked again after the await, as the stop or deletion may have come while the engine ran. The
    // text is then dropped, though a failure is still logged.
    const bool unused = stop.stop_requested() || isDeleting_;
    bool madeLines = false;
    if (failure) {
        const QString index = QString::number(payload.index);
        const QString reason = errorText(failure);
        if (type == TranscriptionEngineType::cloud)
            console(QStringLiteral("Chunk %1 transcription failed: %2").arg(index, reason));
        else if (type == TranscriptionEngineType::localWhisper)
            console(QStringLiteral("Local Whisper chunk %1 failed: %2").arg(index, reason));
        else
            console(QStringLiteral("On-device transcription chunk %1 failed: %2").arg(index, reason));
    } else if (!unused && type == TranscriptionEngineType::appleSpeech) {
        // Speech is recorded here only if lines came out. Otherwise the chunk's entry is left to
        // the server's transcript in uploadChunkInBackground, which may hear what the device
        // missed.
        madeLines = appendLiveLines(*text, payload.index, payload.start, payload.end);
        if (madeLines)
            recordChunkSpeech(payload, *text);
    } else if (!unused) {
        // For the other engines no second transcript follows, so the answer is recorded even when
        // it is empty.
        recordChunkSpeech(payload, *text);
        appendLiveLines(*text, payload.index, payload.start, payload.end);
    }
    // A failed device transcription comes here too, with madeLines still false, so the server's
    // text can take its place.
    if (type == TranscriptionEngineType::appleSpeech && !unused) {
        co_await bound(uploadChunkInBackground(payload, context, madeLines, stop));
    }
    finish();
}

// Only the cloud engine is given the source context, and a missing one is passed as an empty
// context.
QCoro::Task<QString> RecordingViewModel::transcribeChunk(std::shared_ptr<TranscriptionEngine> engine,
                                                         TranscriptionEngineType type,
                                                         AudioChunkProcessor::AudioChunkPayload payload,
                                                         std::optional<ChunkSourceContext> context)
{
    // Every argument is made before the await (g++ 12 destroys temporaries of an await twice).
    auto transcribing = type == TranscriptionEngineType::cloud
        ? engine->transcribe(payload.wavData, payload.index, payload.start, payload.end,
                             context.value_or(ChunkSourceContext{}))
        : engine->transcribe(payload.wavData, payload.index, payload.start, payload.end);
    co_return co_await std::move(transcribing);
}

// Payload and context are references into runChunk's frame, which stays alive because runChunk
// awaits this call to its end. A failure is only logged, and lines already made on the device
// remain.
QCoro::Task<void> RecordingViewModel::uploadChunkInBackground(const AudioChunkProcessor::AudioChunkPayload& payload,
                                                              const std::optional<ChunkSourceContext>& context,
                                                              bool madeLines, std::stop_token stop)
{
    if (!memoryId_ || !apiClient_)
        co_return;
    const Bound bound(this);
    std::optional<QString> transcript;
    std::exception_ptr failure;
    co_await bound(keepingFailure(uploadChunk(apiClient_, *memoryId_, sessionId_, payload, context), transcript,
                                  failure));
    if (failure) {
        console(QStringLiteral("Background server upload chunk %1 failed: %2")
                    .arg(QString::number(payload.index), errorText(failure)));
        co_return;
    }
    // The upload is made for each chunk, but its text is used only where the device made no lines;
    // otherwise it would replace them.
    if (stop.stop_requested() || isDeleting_ || madeLines)
        co_return;
    recordChunkSpeech(payload, *transcript);
    appendLiveLines(*transcript, payload.index, payload.start, payload.end);
}

// The backend's engine sends exactly this chunk's request; chirp3 names no model.
QCoro::Task<QString> RecordingViewModel::uploadChunk(std::shared_ptr<APIClient> client, QString memoryId,
                                                     QString sessionId, AudioChunkProcessor::AudioChunkPayload payload,
                                                     std::optional<ChunkSourceContext> context)
{
    // Lives in this coroutine's frame, so it outlasts the request awaited below.
    CloudTranscriptionEngine upload(*client, memoryId, sessionId, CloudTranscriptionModel::chirp3);
    auto sending = upload.transcribe(payload.wavData, payload.index, payload.start, payload.end,
                                     context.value_or(ChunkSourceContext{}));
    co_return co_await std::move(sending);
}

// Expects to be called once per task. After cancelChunkTasks the entry is already gone, so the
// signal is sent only if something was erased, and the count stops at 0.
void RecordingViewModel::finishChunk(QUuid taskId)
{
    setPendingChunks(std::max<std::int64_t>(pendingChunks_ - 1, 0));
    if (uploadTasks_.erase(taskId) > 0)
        emit uploadTasksChanged();
}

// Keyed by chunk index, so a later verdict on the same chunk replaces the earlier one.
void RecordingViewModel::recordChunkSpeech(const AudioChunkProcessor::AudioChunkPayload& payload, const QString& text)
{
    noSpeech_.chunks[payload.index] = {payload.start, payload.end, NoSpeechTracker::hasSpeech(text)};
}

// Only raises the stop flag; a running transcription isn't broken off here, its task sees the flag
// after the await. The pending count is left alone, because each task of this session still lowers
// it in finishChunk.
void RecordingViewModel::cancelChunkTasks()
{
    for (const auto& [id, task] : uploadTasks_)
        task->request_stop();
    if (uploadTasks_.empty())
        return;
    uploadTasks_.clear();
    emit uploadTasksChanged();
}

// Returns whether the text produced lines. Blank text or text without segments returns false and
// leaves the chunk's earlier lines as they were; otherwise the new lines replace them.
bool RecordingViewModel::appendLiveLines(const QString& text, std::int64_t chunkIndex, double chunkStart,
                                         double chunkEnd)
{
    const QString trimmedText = text.trimmed();
    if (trimmedText.isEmpty())
        return false;
    const std::vector<TranscriptSegment> segments = parseTranscriptSegments(trimmedText, chunkStart);
    if (segments.empty())
        return false;
    const std::vector<std::optional<SourceSpeaker>> speakers = attributeSpeakers(segments, chunkEnd);
    std::vector<LiveTranscriptLine> made;
    made.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        made.push_back({QUuid::createUuid(), segments[i].text, segments[i].start, segments[i].end, chunkIndex,
                        static_cast<std::int64_t>(i), speakers[i]});
    }

    // Edited as a copy and handed over once, so setTranscriptLines sees the finished list and not
    // the state between erase and insert.
    std::vector<LiveTranscriptLine> lines = transcriptLines_;
    const auto sameChunk = [chunkIndex](const LiveTranscriptLine& line) { return line.chunkIndex == chunkIndex; };
    const auto first = std::find_if(lines.begin(), lines.end(), sameChunk);
    if (first != lines.end()) {
        // The reverse search ends just past the chunk's last line. With chunk indexes 0, 1, 1, 2
        // and new text for chunk 1, positions 1 and 2 are erased and the new lines go in at 1.
        // This relies on a chunk's lines standing together, which both branches preserve.
        const auto last = std::find_if(lines.rbegin(), lines.rend(), sameChunk).base();
        const auto at = lines.erase(first, last);
        lines.insert(at, made.begin(), made.end());
    } else {
        // A new chunk goes before the first line of a higher chunk. If chunk 1 answers after 0 and
        // 2, it lands between them; with no higher chunk the search gives the end and the lines
        // are appended.
        const auto later = std::find_if(lines.begin(), lines.end(),
                                        [chunkIndex](const LiveTranscriptLine& line) { return line.chunkIndex > chunkIndex; });
        lines.insert(later, made.begin(), made.end());
    }
    setTranscriptLines(std::move(lines));
    return true;
}

std::vector<std::optional<SourceSpeaker>> RecordingViewModel::attributeSpeakers(
    const std::vector<TranscriptSegment>& segments, double chunkEnd)
{
    // One empty speaker per segment, because the caller reads the result by segment index even
    // when there is no activity to judge by.
    std::vector<std::optional<SourceSpeaker>> none(segments.size());
    const std::optional<SourceActivityFrames> frames = recorder_->recordingSourceActivity();
    if (!frames)
        return none;
    std::vector<SourceAttribution::Unit> units;
    units.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // A segment without an end lasts until the next one starts, and the last until the chunk
        // ends. Starts at 10 and 14 in a chunk ending at 20 give 10 to 14 and 14 to 20.
        const double end = segments[i].end       ? *segments[i].end
                           : i + 1 < segments.size() ? segments[i + 1].start
                                                     : chunkEnd;
        const std::int64_t startMs = roundedMs(segments[i].start);
        // Keeps a unit from ending before it starts: a start of 12.5 s with an end of 12.0 s
        // becomes 12500 to 12500.
        units.push_back({startMs, std::max(startMs, roundedMs(end)), true});
    }
    return SourceAttribution::attribute(units, frames->mic, frames->sys, 0,
                                        hasHeadphones(recorder_->sourceSessionAnchor()));
}

// Compares the chunk first and the segment within it second, so (1, 5) comes before (2, 0). Lines
// with equal pairs keep the order they came in.
std::vector<RecordingViewModel::LiveTranscriptLine> RecordingViewModel::orderedLines(
    std::vector<LiveTranscriptLine> lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const LiveTranscriptLine& a, const LiveTranscriptLine& b) {
        return std::pair(a.chunkIndex, a.segmentIndex) < std::pair(b.chunkIndex, b.segmentIndex);
    });
    return lines;
}

// A line without an end is given three seconds, so one starting at 5 s is saved as ending at 8 s.
QString RecordingViewModel::LiveTranscriptLine::savedText() const
{
    return QStringLiteral("[") + transcriptTimestampText(startSeconds) + QStringLiteral(" --> ")
        + transcriptTimestampText(endSeconds.value_or(startSeconds + 3)) + QStringLiteral("] ") + text;
}

} // namespace keldra
