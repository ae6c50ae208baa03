/*
 * Records what the default sink plays and hands it on as 16-bit PCM. start() looks up the sink's
 * monitor, then builds the converter and a stream whose callback is process(). For each block that
 * callback tells new drops, keeps the raw frames and their statistics, converts, and passes the
 * result through deliverConverted() to the callback set beforehand. Two locks split the state:
 * lock_ covers setup, teardown and diagnostics, while statsLock_ covers the report window and the
 * raw clip, which the processing thread fills and takeWindow() and saveRawTapClip() read.
 * invalidate() takes everything down, after which start() may run again.
 */
#include "audio/PulseSystemAudioCapturer.h"

#include "audio/AudioRecorder.h"
#include "audio/CoreAudioUtils.h"
#include "audio/LazyConverter.h"
#include "core/Console.h"
#include "platform/AudioFileError.h"
#include "platform/CafFileWriter.h"
#include "platform/PulseConnection.h"


#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// Serves only the ratio told with the first converted buffer, such as 16000 / 48000 = 0.333; the
// converter is not given it, so a change here alters no audio.
constexpr double pcmRate = 16000;
constexpr double rawClipSeconds = 45;
// How many of the first blocks are described, and how many empty ones told.
constexpr std::int64_t describedBlocks = 3;
constexpr std::int64_t toldEmptyBlocks = 5;
// The monitor's frames in the usual format-flag bits: packed (0x8) float (0x1), interleaved.
constexpr unsigned monitorFormatFlags = 0x9;

void capturerLog(const QString& line)
{
    printLine(lcAudio, QtInfoMsg, QStringLiteral("[SystemAudioCapturer] ") + line);
}

QString describeMonitor(const PulseRecordStream::Format& format)
{
    return CoreAudioUtils::describe(StreamDescription{format.sampleRate, format.channelCount, 32, true, false});
}

} // namespace

PulseSystemAudioCapturer::PulseSystemAudioCapturer() = default;

PulseSystemAudioCapturer::~PulseSystemAudioCapturer()
{
    invalidate();
}

void PulseSystemAudioCapturer::setOnPCMData(PCMCallback callback)
{
    // Stored without a lock, although the processing thread reads it for each converted block, so
    // it has to be set before start().
    onPCMData_ = std::move(callback);
}

void PulseSystemAudioCapturer::start()
{
    std::lock_guard lock(lock_);
    // A second start while a stream runs changes nothing. A failed start leaves stream_ and
    // connection_ empty, so it can be tried again.
    if (stream_)
        return;
    auto connection = PulseConnection::connect(QStringLiteral("Keldra system audio"));
    if (!connection)
        throw SystemAudioError("Cannot connect to the sound server");
    const std::optional<PulseRecordStream::Source> monitor = PulseRecordStream::defaultSinkMonitor(*connection);
    if (!monitor)
        throw SystemAudioError("The sound server has no default output to record");
    capturerLog(QStringLiteral("Monitor source: %1, %2").arg(monitor->name, describeMonitor(monitor->format)));
    cachedSource_ = monitor;

    PulseRecordStream::Options options;
    options.sourceName = monitor->name;
    options.format = monitor->format;
    // Killed with its sink rather than moved: the server would move it to the default source, the
    // microphone. The recorder rebuilds on the route change.
    options.dontMove = true;
    // Other programs' playback only: our own (a briefing, a memory's audio) is not the meeting's.
    options.othersOnly = true;
    options.blockFrames = std::int64_t(monitor->format.sampleRate / 100); // 10 ms
    capturerLog(QStringLiteral("Creating converter: %1Hz %2ch → 16kHz 1ch Float32")
            .arg(AudioRecorder::rateText(monitor->format.sampleRate))
            .arg(monitor->format.channelCount));
    // Has to exist before the stream starts, because process() uses it from the first block that
    // carries frames.
    converter_ = std::make_unique<LazyConverter>(LazyConverter::Output::float32);
    auto stream = std::make_unique<PulseRecordStream>(
        *connection, options, counters_, [this](const PulseRecordStream::Buffer& buffer) { process(buffer); });
    QString error;
    if (!stream->start(&error)) {
        // The stream goes first: its callback uses the converter, and it was built on the local
        // connection, which is destroyed when the exception leaves this function.
        stream.reset();
        converter_.reset();
        throw SystemAudioError(("Cannot record the default output's monitor: " + error).toStdString());
    }
    // Moving the pointer leaves the connection object where it is, so the reference the stream was
    // built with stays good.
    connection_ = std::move(connection);
    stream_ = std::move(stream);
    capturerLog(QStringLiteral("Monitor stream started"));
}

void PulseSystemAudioCapturer::invalidate()
{
    std::lock_guard lock(lock_);
    if (!stream_ && !connection_)
        return;
    capturerLog(QStringLiteral("Invalidating. ioBlockCalls=%1, convertedBuffers=%2")
            .arg(counters_.blocks.load())
            .arg(convertedBufferCount_.load()));
    // Returns once the processing thread is drained: no onPCMData call runs after this.
    stream_.reset();
    // Follows the stream's end, since the stream was built on this connection and its callback
    // used the converter. cachedSource_ is kept, so diagnostics can still name the last monitor
    // format.
    connection_.reset();
    converter_.reset();
}

std::int64_t PulseSystemAudioCapturer::droppedIOBlockCount() const
{
    return counters_.dropped.load(std::memory_order_relaxed);
}

// Gives what happened since the previous call. The stream's counters are running totals that are
// not reset here, so the window gets their difference from the last reported values: 800 blocks
// now against 500 reported gives 300. Raw, converted and converter-error figures are gathered in
// window_ itself, which starts again from zero.
SystemAudioCapturer::Window PulseSystemAudioCapturer::takeWindow()
{
    std::lock_guard lock(statsLock_);
    const ReportedCounts now{counters_.blocks.load(), counters_.dropped.load(), counters_.invalidHostTimes.load(),
                             counters_.sampleTimeJumps.load()};
    Window report = window_;
    report.ioBlocks = now.blocks - reported_.blocks;
    report.droppedBlocks = now.dropped - reported_.dropped;
    report.invalidHostTimes = now.invalidHostTimes - reported_.invalidHostTimes;
    report.sampleTimeJumps = now.jumps - reported_.jumps;
    window_ = Window{};
    reported_ = now;
    return report;
}

SystemAudioCapturer::Fields PulseSystemAudioCapturer::formatDiagnostics()
{
    std::lock_guard lock(lock_);
    Fields fields;
    // Comes from the last monitor found by start(), so it can be present when no stream runs; the
    // aggregate rate is given only with a stream.
    fields[QStringLiteral("tapFormat")] = cachedSource_ ? describeMonitor(cachedSource_->format) : QStringLiteral("none");
    if (!stream_) {
        fields[QStringLiteral("aggregateFormat")] = QStringLiteral("no device");
        return fields;
    }
    const PulseRecordStream::Format& format = stream_->options().format;
    fields[QStringLiteral("aggregateFormat")] = describeMonitor(format);
    fields[QStringLiteral("aggregateRate")] = QString::number(std::int64_t(format.sampleRate));
    return fields;
}

bool PulseSystemAudioCapturer::saveRawTapClip(const QString& path)
{
    QByteArray joined;
    PulseRecordStream::Format format;
    {
        // Held just for joining the blocks. The processing thread needs this lock for every block
        // with frames, so the file is written after it is released.
        std::lock_guard lock(statsLock_);
        format = recentRawFormat_;
        joined.reserve(recentRawBytes_);
        for (const QByteArray& block : recentRaw_)
            joined.append(block);
    }
    const qsizetype frameBytes = qsizetype(format.channelCount * sizeof(float));
    // Catches a format without channels before the division below, and the case where no whole
    // frame has been kept.
    if (frameBytes == 0 || joined.size() < frameBytes)
        return false;
    try {
        CafFileWriter::write(path, format.sampleRate, format.channelCount,
                             reinterpret_cast<const float*>(joined.constData()), joined.size() / frameBytes);
        return true;
    } catch (const AudioFileError& error) {
        capturerLog(QStringLiteral("Saving the raw tap clip failed: ") + error.userMessage());
        return false;
    }
}

void PulseSystemAudioCapturer::process(const PulseRecordStream::Buffer& buffer)
{
    logNewDrops();
    if (!describeBlock(buffer))
        return;
    // Comes before the conversion, so that a block the converter rejects still counts in the raw
    // statistics and the clip.
    keepRaw(buffer);
    const MicTapBuffer input{buffer.samples, buffer.frames, buffer.format.channelCount, buffer.format.sampleRate,
                             buffer.hostTime};
    QByteArray converted;
    if (!converter_->convert(input, LazyConverter::outputCapacity(input), converted)) {
        std::lock_guard lock(statsLock_);
        ++window_.converterErrors;
        // Limits the log when conversion keeps failing: errors at blocks 1 to 10 are told, then
        // only those that fall on a multiple of 500. The window counts each error regardless.
        const std::int64_t blocks = counters_.blocks.load();
        if (blocks < 11 || blocks % 500 == 0)
            capturerLog(QStringLiteral("Conversion error at block #%1: %2").arg(blocks).arg(converter_->lastError()));
        return;
    }
    // A conversion may succeed without giving output, in which case nothing is delivered.
    // Otherwise the size is in bytes of 4-byte floats: 640 bytes are 160 samples.
    if (!converted.isEmpty())
        deliverConverted(pcm16(reinterpret_cast<const float*>(converted.constData()), converted.size() / 4),
                         buffer.frames, pcmRate / buffer.format.sampleRate, buffer.hostTime);
}

bool PulseSystemAudioCapturer::describeBlock(const PulseRecordStream::Buffer& buffer)
{
    // Counts empty blocks too and is not reset by invalidate(), so a rebuilt stream does not
    // describe its first blocks again.
    const std::int64_t n = ++processedBlocks_;
    if (!buffer.samples || buffer.frames <= 0) {
        if (n <= toldEmptyBlocks)
            capturerLog(QStringLiteral("I/O block #%1: empty buffer").arg(n));
        return false;
    }
    if (n <= describedBlocks) {
        const std::uint32_t channels = buffer.format.channelCount;
        capturerLog(QStringLiteral("I/O block #%1: %2 frames, %3 bytes, buffers=1, buffer0Channels=%4, "
                                   "formatChannels=%4, nonInterleaved=false, flags=0x%5")
                .arg(n)
                .arg(buffer.frames)
                .arg(buffer.frames * channels * std::int64_t(sizeof(float)))
                .arg(channels)
                .arg(monitorFormatFlags, 0, 16));
    }
    return true;
}

void PulseSystemAudioCapturer::logNewDrops()
{
    // Counted on the loop thread, which must not write to the console; told here.
    const std::int64_t dropped = counters_.dropped.load(std::memory_order_relaxed);
    // Walks through each drop since the last block, so that no milestone is missed when several
    // come at once. With 4 told and 7 now, it tells drop 5 and passes over 6 and 7; later ones are
    // told at 100, 200 and so on.
    for (std::int64_t d = loggedDrops_ + 1; d <= dropped; ++d) {
        if (d < 6 || d % 100 == 0)
            capturerLog(QStringLiteral("Dropping tap buffer to protect real-time audio (%1 drops)").arg(d));
    }
    loggedDrops_ = dropped;
}

void PulseSystemAudioCapturer::keepRaw(const PulseRecordStream::Buffer& buffer)
{
    // Counts samples over all channels, not frames: 480 stereo frames give 960. The sums are made
    // before the lock is taken, which keeps the time under it short.
    const std::int64_t count = buffer.frames * buffer.format.channelCount;
    std::int64_t zeros = 0;
    double sumSquares = 0;
    float peak = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const float x = buffer.samples[i];
        zeros += x == 0;
        sumSquares += double(x) * x;
        peak = std::max(peak, std::fabs(x));
    }
    // Copies the samples, since the clip outlives the buffer handed to the callback.
    const QByteArray bytes(reinterpret_cast<const char*>(buffer.samples), qsizetype(count * sizeof(float)));
    // The clip's size limit in bytes. At 48000 Hz stereo it is 48000 * 45 = 2160000 frames of 8
    // bytes, or 17280000 bytes.
    const auto limit = std::int64_t(std::floor(buffer.format.sampleRate * rawClipSeconds))
                       * std::max<std::int64_t>(buffer.format.channelCount * sizeof(float), 1);

    std::lock_guard lock(statsLock_);
    window_.rawSamples += count;
    window_.rawZeros += zeros;
    window_.rawSumSquares += sumSquares;
    window_.rawPeak = std::max(window_.rawPeak, peak);
    if (recentRawFormat_ != buffer.format) {
        // Frames of another format would not make one clip.
        recentRaw_.clear();
        recentRawBytes_ = 0;
        recentRawFormat_ = buffer.format;
    }
    recentRaw_.push_back(bytes);
    recentRawBytes_ += bytes.size();
    // Drops whole blocks from the oldest end, so the clip still begins on a block boundary. The
    // newest block stays even if it exceeds the limit alone.
    while (recentRawBytes_ > limit && recentRaw_.size() >= 2) {
        recentRawBytes_ -= recentRaw_.front().size();
        recentRaw_.pop_front();
    }
}

void PulseSystemAudioCapturer::deliverConverted(const PCM16& pcm, std::int64_t inputFrames, double ratio,
                                                std::uint64_t hostTime)
{
    const std::int64_t count = pcm.bytes.size() / 2;
    {
        std::lock_guard lock(statsLock_);
        window_.convertedSamples += count;
        window_.convertedZeros += pcm.zeros;
        window_.convertedSumSquares += pcm.sumSquares;
    }
    // Counts across streams, so the line is told once in the capturer's life, not after each
    // restart.
    if (convertedBufferCount_.fetch_add(1) == 0)
        capturerLog(QStringLiteral("First converted buffer: %1 bytes (%2 frames from %3 input frames, ratio=%4)")
                        .arg(pcm.bytes.size())
                        .arg(count)
                        .arg(inputFrames)
                        .arg(ratio, 0, 'f', 3));
    // Called with no lock held, so a slow receiver does not hold up takeWindow(). The view points
    // into pcm, which ends with the block: a receiver that needs the bytes later must copy them.
    if (onPCMData_)
        onPCMData_(QByteArrayView(pcm.bytes), hostTime);
}

} // namespace keldra
