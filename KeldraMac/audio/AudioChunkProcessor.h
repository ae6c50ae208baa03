#pragma once

#include "audio/RecordingFile.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFile;

namespace keldra {

struct AppStorageRoots;

// The last stage of a recording: appends 16-bit PCM blocks to one WAV recording file and cuts the
// same stream into fixed-length WAV chunks, each a whole file in memory, for transcription. One
// processor serves every recording of a recorder, one startRecording … stop cycle each.
//
// All recording state lives on the processor's own serial queue: process() and stop() are queued
// behind one another and return at once, their completions run on the queue; startRecording() and
// the chunk length hop onto it synchronously (never call them from a completion).
class AudioChunkProcessor {
public:
    struct AudioChunkPayload {
        QByteArray wavData;
        double start = 0;
        double end = 0;
        std::int64_t index = 0;
    };

    struct StopResult {
        std::vector<AudioChunkPayload> finalChunks;
        std::optional<QString> fileURL; // local path of the recording file
    };

    // The two size fields of a WAV header. The file format stores them in 32 bits: past that they
    // saturate, so a reader sees the longest recording the header can describe rather than a
    // wrapped, tiny one.
    struct WavSizes {
        std::uint32_t riffSize;
        std::uint32_t dataSize;
        bool operator==(const WavSizes&) const = default;
    };
    static constexpr std::uint32_t wavHeaderSize = 44;
    static WavSizes wavSizes(std::uint64_t pcmBytes);
    // Writes the sizes of pcmBytes of audio into the header of the WAV file open on fd, leaving
    // its position where it was; false when a write fails (errno says why).
    static bool writeWavSizes(int fd, std::uint64_t pcmBytes);
    // The 44-byte header of a 16-bit PCM WAV file holding pcmBytes of audio.
    static QByteArray wavHeader(std::uint32_t channels, std::uint32_t sampleRate, std::uint64_t pcmBytes);

    using ProcessCompletion = std::function<void(std::vector<AudioChunkPayload> chunks, float level)>;
    using StopCompletion = std::function<void(StopResult result)>;

    AudioChunkProcessor(std::uint32_t channels, double sampleRate, double chunkDurationSeconds);
    // Waits for the queued work to finish.
    ~AudioChunkProcessor();
    AudioChunkProcessor(const AudioChunkProcessor&) = delete;
    AudioChunkProcessor& operator=(const AudioChunkProcessor&) = delete;

    // The active account, whose recordings folder new recordings go to (none when signed out).
    // Main thread only.
    static const std::optional<QString>& accountKey();
    static void setAccountKey(std::optional<QString> key);

    // "<bundle id>/users/<userFolderName>/recordings" (or "<bundle id>/recordings" without a user)
    // under the caches root, which itself already ends in the bundle id. Created on every call; a
    // failure shows later, when the recording file cannot be made.
    static QString recordingsDirectory(const std::optional<QString>& userId);
    static QString recordingsDirectory(
        const AppStorageRoots& roots, const QString& bundleIdentifier, const std::optional<QString>& userId);

    double chunkDurationSeconds() const;
    void setChunkDurationSeconds(double seconds);

    // Begins a new "recording-<UUID>.wav" in the folder and returns its path. Throws
    // RecordingFileError when the file cannot be created.
    QString startRecording(const QString& folder);
    // Ignored (no completion) unless recording. Otherwise the completion gets the chunks this block
    // completed, in index order, and the block's level.
    void process(QByteArray block, ProcessCompletion completion);
    // Ends the recording: the pending audio becomes one last chunk that ends at the recorder's
    // end time (never before the chunk starts), and the file's header gets its real sizes. The
    // header is made true, and the file flushed to disk, with every chunk and every second of audio
    // as well, so that a recording cut short by a crash keeps its audio.
    void stop(double endTime, StopCompletion completion);

    // The 44-byte header for this processor's format followed by the PCM.
    QByteArray wavData(const QByteArray& pcm) const;
    // Meter level from 0 to 1 of 16-bit little-endian PCM, from at most 127 sampled values.
    static float level(const QByteArray& pcm);

private:
    template <class Work>
    auto onQueue(Work work) const;

    QString beginRecording(const QString& folder);
    void append(const QByteArray& block, const ProcessCompletion& completion);
    void writeToFile(const QByteArray& block);
    std::vector<AudioChunkPayload> cutChunks();
    StopResult end(double endTime);
    // Seconds of audio in that many PCM bytes, on the same whole-rate grid the chunks are cut by.
    double secondsOf(qsizetype bytes) const;
    // Writes the sizes of the audio written so far into the header.
    bool writeHeaderSizes();
    // Has what was written so far flushed to disk, off the queue.
    void flushFile();
    void finalizeFile();

    const double sampleRate_;
    const std::uint32_t channels_;
    double chunkDurationSeconds_;
    // Declared before the queue, so that the queue's last work is done before the flushes end.
    RecordingFileSync fileSync_;
    mutable QThreadPool queue_;

    QByteArray pcmBuffer_;
    double chunkStartTime_ = 0;
    std::int64_t chunkIndex_ = 0;
    bool isRecording_ = false;
    std::optional<QString> audioFileURL_;
    std::unique_ptr<QFile> audioFileHandle_;
    // Counted in 64 bits so that a recording past 4 GiB saturates its header instead of wrapping.
    std::uint64_t totalPCMBytesWritten_ = 0;
    // The audio written when the file was last flushed.
    std::uint64_t flushedFor_ = 0;
    bool writeFailed_ = false;
};

} // namespace keldra
