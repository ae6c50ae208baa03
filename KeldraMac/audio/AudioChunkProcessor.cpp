/*
 * Turns a stream of 16-bit PCM blocks into a growing WAV file and, beside it, into timed WAV
 * chunks cut from memory. A recording begins with startRecording; process then adds blocks and
 * reports the chunks that became full together with a sound level, and stop reports the remainder
 * and the file's path. The recording's state is worked on by a queue with one thread, so blocks
 * are handled in the order given and the private steps need no lock. File and chunks are separate
 * on purpose in the flow: when a file write fails, chunks are still delivered.
 */
#include "audio/AudioChunkProcessor.h"

#include "audio/RecordingFileError.h"
#include "audio/UserFolderName.h"
#include "core/AppStorageRoots.h"
#include "core/BundleInfo.h"
#include "core/Console.h"
#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <type_traits>

#include <unistd.h>

namespace keldra {

namespace {

// Kept inside a function so that it is made on first use, whatever the order in which static
// objects start.
std::optional<QString>& storedAccountKey()
{
    static std::optional<QString> key;
    return key;
}

// A header field from a floating-point setting: NaN and negatives give 0, the rest is clamped.
std::uint32_t wholeUInt32(double value)
{
    if (!(value > 0))
        return 0;
    // Casting a double beyond the integer's range is undefined, so the bound is tested first. In
    // range the fraction is dropped: 44100.7 gives 44100.
    constexpr double top = std::numeric_limits<std::uint32_t>::max();
    return value >= top ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(value);
}

template <class Integer>
void appendLittleEndian(QByteArray& bytes, Integer value)
{
    char raw[sizeof(Integer)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(Integer));
}

} // namespace

// Returns a reference to the stored value itself, so a reference that is kept shows later changes;
// copy it to hold on to one account's key.
const std::optional<QString>& AudioChunkProcessor::accountKey()
{
    return storedAccountKey();
}

void AudioChunkProcessor::setAccountKey(std::optional<QString> key)
{
    storedAccountKey() = std::move(key);
}

QString AudioChunkProcessor::recordingsDirectory(const std::optional<QString>& userId)
{
    return recordingsDirectory(AppStorageRoots::shared(),
        BundleInfo::shared().string(QStringLiteral("CFBundleIdentifier")).value_or(QString()), userId);
}

// Without a user the folder is directly below the identifier; with one it is below users and that
// user's folder name. No separator is added after the caches root, so the root has to end with
// one. The call also makes the folder on disk.
QString AudioChunkProcessor::recordingsDirectory(
    const AppStorageRoots& roots, const QString& bundleIdentifier, const std::optional<QString>& userId)
{
    const QString identifier =
        bundleIdentifier.isEmpty() ? QString::fromLatin1(AppStorageRoots::fallbackBundleIdentifier) : bundleIdentifier;
    const QString below = userId ? QStringLiteral("/users/") + userFolderName(*userId) + QStringLiteral("/recordings")
                                 : QStringLiteral("/recordings");
    const QString folder = roots.caches + identifier + below;
    PrivateFiles::makeFolder(folder);
    return folder;
}

// The RIFF size counts all that follows its own field, which is the header less 8 bytes, plus the
// audio. With the 44-byte header, 32000 bytes of audio give 32000 and 32036. Audio too long for
// the 32-bit fields is held at the largest data size whose RIFF size still fits.
AudioChunkProcessor::WavSizes AudioChunkProcessor::wavSizes(std::uint64_t pcmBytes)
{
    constexpr std::uint64_t riffExtra = wavHeaderSize - 8;
    constexpr std::uint64_t maxData = std::numeric_limits<std::uint32_t>::max() - riffExtra;
    const auto data = static_cast<std::uint32_t>(std::min(pcmBytes, maxData));
    return {static_cast<std::uint32_t>(data + riffExtra), data};
}

// The two sizes stand at offsets 4 and 40, right after the RIFF and data tags that wavHeader lays
// out; a change to that layout has to be made here too. False when either write fails or is short.
bool AudioChunkProcessor::writeWavSizes(int fd, std::uint64_t pcmBytes)
{
    const WavSizes sizes = wavSizes(pcmBytes);
    char riff[4];
    char data[4];
    qToLittleEndian(sizes.riffSize, riff);
    qToLittleEndian(sizes.dataSize, data);
    // Positioned writes leave the handle at the file's end, where the audio goes on.
    return ::pwrite(fd, riff, 4, 4) == 4 && ::pwrite(fd, data, 4, 40) == 4;
}

AudioChunkProcessor::AudioChunkProcessor(std::uint32_t channels, double sampleRate, double chunkDurationSeconds)
    : sampleRate_(sampleRate)
    , channels_(channels)
    , chunkDurationSeconds_(std::max(1.0, chunkDurationSeconds))
{
    // One thread makes the pool a serial queue; with more, blocks could be handled out of order
    // and the state would need a lock.
    queue_.setMaxThreadCount(1);
    queue_.setObjectName(QStringLiteral("com.keldra.audio.chunk-processor"));
}

AudioChunkProcessor::~AudioChunkProcessor()
{
    // Queued work uses this object's members, so it has to finish before they are destroyed.
    queue_.waitForDone();
}

// Runs the work behind what is already queued and waits for its result. An exception thrown by the
// work comes out of get in the caller's thread. Never call it from the queue's own thread, for
// instance within a completion: the one thread would wait for itself for ever.
template <class Work>
auto AudioChunkProcessor::onQueue(Work work) const
{
    std::packaged_task<std::invoke_result_t<Work>()> task(std::move(work));
    auto result = task.get_future();
    queue_.start([&task] { task(); });
    return result.get();
}

double AudioChunkProcessor::chunkDurationSeconds() const
{
    return onQueue([this] { return chunkDurationSeconds_; });
}

void AudioChunkProcessor::setChunkDurationSeconds(double seconds)
{
    onQueue([this, seconds] { chunkDurationSeconds_ = seconds; });
}

// Waits until the file exists. A RecordingFileError thrown while opening it reaches the caller.
// The folder can be captured by reference because the call doesn't return before the work is done.
QString AudioChunkProcessor::startRecording(const QString& folder)
{
    return onQueue([this, &folder] { return beginRecording(folder); });
}

// Returns at once; the completion runs later on the queue's thread, not the caller's.
void AudioChunkProcessor::process(QByteArray block, ProcessCompletion completion)
{
    queue_.start([this, block = std::move(block), completion = std::move(completion)] { append(block, completion); });
}

// Queued behind the blocks already given, so their audio is part of the result.
void AudioChunkProcessor::stop(double endTime, StopCompletion completion)
{
    queue_.start([this, endTime, completion = std::move(completion)] { completion(end(endTime)); });
}

QByteArray AudioChunkProcessor::wavHeader(std::uint32_t channels, std::uint32_t sampleRate, std::uint64_t pcmBytes)
{
    const WavSizes sizes = wavSizes(pcmBytes);
    QByteArray wav;
    wav.reserve(wavHeaderSize);
    wav.append("RIFF", 4);
    appendLittleEndian<std::uint32_t>(wav, sizes.riffSize);
    wav.append("WAVEfmt ", 8);
    // The length of the format fields that follow, up to the data tag; the 1 after it marks plain
    // PCM.
    appendLittleEndian<std::uint32_t>(wav, 16);
    appendLittleEndian<std::uint16_t>(wav, 1);
    appendLittleEndian<std::uint16_t>(wav, static_cast<std::uint16_t>(channels));
    appendLittleEndian<std::uint32_t>(wav, sampleRate);
    // Bytes per second, then bytes per frame, at two bytes a sample: 48000 Hz in stereo gives
    // 192000 and 4.
    appendLittleEndian<std::uint32_t>(wav, sampleRate * channels * 2);
    appendLittleEndian<std::uint16_t>(wav, static_cast<std::uint16_t>(channels * 2));
    appendLittleEndian<std::uint16_t>(wav, 16);
    wav.append("data", 4);
    appendLittleEndian<std::uint32_t>(wav, sizes.dataSize);
    return wav;
}

QByteArray AudioChunkProcessor::wavData(const QByteArray& pcm) const
{
    QByteArray wav = wavHeader(channels_, wholeUInt32(sampleRate_), static_cast<std::uint64_t>(pcm.size()));
    wav.append(pcm);
    return wav;
}

// The root mean square of a selection of the samples, tripled and held at 1, so a mean of a third
// of full scale already reads as full. Less than one whole sample gives 0.
float AudioChunkProcessor::level(const QByteArray& pcm)
{
    const qsizetype bytes = pcm.size();
    if (bytes < 2)
        return 0;
    const qsizetype samples = bytes / 2;
    // Keeps the work small for large blocks: 3200 bytes hold 1600 samples, the step is 25 and 64
    // are read. Blocks under 256 bytes have step 1 and are read whole.
    const qsizetype step = std::max<qsizetype>(bytes, 128) / 128;
    const auto* data = reinterpret_cast<const uchar*>(pcm.constData());
    double sumOfSquares = 0;
    qsizetype visited = 0;
    for (qsizetype i = 0; i < samples; i += step, ++visited) {
        const double sample = qFromLittleEndian<qint16>(data + 2 * i) / 32767.0;
        sumOfSquares += sample * sample;
    }
    return static_cast<float>(std::min(1.0, 3.0 * std::sqrt(sumOfSquares / static_cast<double>(visited))));
}

// Resets the counters, makes a file with a new unique name and writes a header with a data size of
// zero, which later flushes correct.
QString AudioChunkProcessor::beginRecording(const QString& folder)
{
    pcmBuffer_.clear();
    chunkStartTime_ = 0;
    chunkIndex_ = 0;
    totalPCMBytesWritten_ = 0;
    flushedFor_ = 0;
    writeFailed_ = false;

    const QString name = QStringLiteral("recording-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav");
    const QString path = QDir(folder).filePath(name);
    printLine(lcAudio, QtInfoMsg, QStringLiteral("[AudioChunkProcessor] Recording file: ") + path);

    auto file = std::make_unique<QFile>(path);
    // Unbuffered, so that write() reports what reached the file and the header's sizes never
    // claim audio that is not there.
    if (!PrivateFiles::open(*file, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw RecordingFileError(file->errorString());
    const QByteArray header = wavData({});
    if (file->write(header) != header.size())
        throw RecordingFileError(file->errorString());
    // Held while the file is open: a later start tells a recording whose process is gone by it.
    RecordingFile::claim(file->handle());
    fileSync_.flushFolder(folder);

    audioFileURL_ = path;
    audioFileHandle_ = std::move(file);
    // Set after the steps that can throw, so a failed start doesn't turn recording on.
    isRecording_ = true;
    return path;
}

// A block that comes while nothing is recording is dropped, and its completion isn't called.
void AudioChunkProcessor::append(const QByteArray& block, const ProcessCompletion& completion)
{
    if (!isRecording_)
        return;
    pcmBuffer_.append(block);
    writeToFile(block);
    const float blockLevel = level(block);
    std::vector<AudioChunkPayload> chunks = cutChunks();
    // A second at most passes between two flushes, each with a true header, whatever the chunk
    // length: a kill or a power cut in the first seconds keeps them too. Between flushes the
    // audio is written as it comes, which a repair counts from the file's length.
    if (!chunks.empty() || secondsOf(qsizetype(totalPCMBytesWritten_ - flushedFor_)) >= 1) {
        // Sizes first, then the flush, so that the flush covers the header that describes the
        // audio before it.
        writeHeaderSizes();
        flushFile();
    }
    completion(std::move(chunks), blockLevel);
}

void AudioChunkProcessor::writeToFile(const QByteArray& block)
{
    if (!audioFileHandle_ || writeFailed_ || block.isEmpty())
        return;
    // The result is negative on an error and may be less than the block on a short write. The
    // bytes that did arrive are counted, so the header matches the file.
    const qint64 written = audioFileHandle_->write(block);
    if (written > 0)
        totalPCMBytesWritten_ += static_cast<std::uint64_t>(written);
    if (written == block.size())
        return;
    // Later blocks are not written: the file stays a gapless prefix of the recording, and the
    // chunks, cut from memory, go on.
    writeFailed_ = true;
    const QString reason = audioFileHandle_->error() == QFileDevice::NoError ? QStringLiteral("short write")
                                                                              : audioFileHandle_->errorString();
    printLine(lcAudio, QtWarningMsg,
        QStringLiteral("[AudioChunkProcessor] Writing the recording file failed after %1 bytes of audio: %2")
            .arg(totalPCMBytesWritten_)
            .arg(reason));
}

// Takes as many full chunks as the buffer holds and leaves the rest. At 16000 Hz mono and 10
// seconds a chunk is 320000 bytes, so 700000 bytes give chunks for 0 to 10 and 10 to 20 seconds
// and leave 60000. The rate is rounded down to match the whole number in the header.
std::vector<AudioChunkProcessor::AudioChunkPayload> AudioChunkProcessor::cutChunks()
{
    std::vector<AudioChunkPayload> chunks;
    const double lengthInBytes = chunkDurationSeconds_ * std::floor(sampleRate_) * channels_ * 2.0;
    // NaN, a length below one byte or one beyond any buffer cuts nothing.
    if (!(lengthInBytes >= 1) || lengthInBytes > static_cast<double>(std::numeric_limits<qsizetype>::max() / 2))
        return chunks;
    const auto length = static_cast<qsizetype>(lengthInBytes);
    while (pcmBuffer_.size() >= length) {
        const double start = chunkStartTime_;
        chunks.push_back({wavData(pcmBuffer_.first(length)), start, start + chunkDurationSeconds_, chunkIndex_});
        pcmBuffer_.remove(0, length);
        ++chunkIndex_;
        chunkStartTime_ += chunkDurationSeconds_;
    }
    return chunks;
}

// Gives 0 when the rate or the channel count is zero, which avoids a division by zero.
double AudioChunkProcessor::secondsOf(qsizetype bytes) const
{
    const double bytesPerSecond = std::floor(sampleRate_) * channels_ * 2.0;
    return bytesPerSecond > 0 ? static_cast<double>(bytes) / bytesPerSecond : 0.0;
}

AudioChunkProcessor::StopResult AudioChunkProcessor::end(double endTime)
{
    StopResult result;
    if (isRecording_) {
        if (!pcmBuffer_.isEmpty()) {
            // The final chunk ends at the caller's time, but never before its own start.
            const double end = std::max(endTime, chunkStartTime_);
            result.finalChunks.push_back({wavData(pcmBuffer_), chunkStartTime_, end, chunkIndex_});
            pcmBuffer_.clear();
        }
        finalizeFile();
        isRecording_ = false;
    }
    // Also filled when nothing is recording: a second stop gives no chunks and the path of the
    // last recording.
    result.fileURL = audioFileURL_;
    return result;
}

bool AudioChunkProcessor::writeHeaderSizes()
{
    return audioFileHandle_ && writeWavSizes(audioFileHandle_->handle(), totalPCMBytesWritten_);
}

void AudioChunkProcessor::flushFile()
{
    if (!audioFileHandle_)
        return;
    // Marks how much audio this flush covers; append measures the next second from here.
    flushedFor_ = totalPCMBytesWritten_;
    fileSync_.flush(audioFileHandle_->handle());
}

void AudioChunkProcessor::finalizeFile()
{
    if (!audioFileHandle_)
        return;
    // A failed audio write has been reported already, so a failure of the sizes is logged only
    // when it is the first one.
    if (!writeHeaderSizes() && !writeFailed_)
        printLine(lcAudio, QtWarningMsg,
            QStringLiteral("[AudioChunkProcessor] Writing the recording file's sizes failed: ")
                + QString::fromLocal8Bit(std::strerror(errno)));
    // The flush and the release both need the open handle, so closing comes last.
    flushFile();
    RecordingFile::release(audioFileHandle_->handle());
    audioFileHandle_->close();
    audioFileHandle_.reset();
}

} // namespace keldra
