#pragma once

#include "audio/SystemAudioCapturer.h"
#include "platform/PulseRecordStream.h"

#include <QByteArray>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace keldra {

class LazyConverter;
class PulseConnection;

// System audio on PulseAudio: what the default sink plays for every other program, each program's
// stream recorded through a monitor stream of its own and mixed on the clock of the sink's monitor,
// so that this program's own playback is left out. The stream's worker is the processing thread: it
// keeps the raw statistics and the last 45 s of raw frames, converts to 16 kHz mono 16-bit and
// calls onPCMData.
class PulseSystemAudioCapturer : public SystemAudioCapturer {
public:
    PulseSystemAudioCapturer();
    ~PulseSystemAudioCapturer() override;

    void setOnPCMData(PCMCallback callback) override;
    void start() override;
    void invalidate() override;
    std::int64_t droppedIOBlockCount() const override;
    Window takeWindow() override;
    Fields formatDiagnostics() override;
    bool saveRawTapClip(const QString& path) override;

private:
    struct ReportedCounts {
        std::int64_t blocks = 0;
        std::int64_t dropped = 0;
        std::int64_t invalidHostTimes = 0;
        std::int64_t jumps = 0;
    };

    void process(const PulseRecordStream::Buffer& buffer);
    void logNewDrops();
    // Tells the first blocks' layout; false for a block without frames, which is not converted.
    bool describeBlock(const PulseRecordStream::Buffer& buffer);
    void keepRaw(const PulseRecordStream::Buffer& buffer);
    void deliverConverted(const PCM16& pcm, std::int64_t inputFrames, double ratio, std::uint64_t hostTime);

    PCMCallback onPCMData_;
    PulseRecordStream::Counters counters_;
    std::atomic<std::int64_t> convertedBufferCount_{0};
    std::int64_t loggedDrops_ = 0; // the processing thread's
    std::int64_t processedBlocks_ = 0; // the processing thread's, across streams

    // Guards the stream's setup and teardown and the reads of the format by diagnostics; the
    // processing thread never takes it.
    mutable std::mutex lock_;
    std::unique_ptr<PulseConnection> connection_;
    std::unique_ptr<PulseRecordStream> stream_;
    std::unique_ptr<LazyConverter> converter_; // the processing thread's while a stream runs
    std::optional<PulseRecordStream::Source> cachedSource_;

    std::mutex statsLock_;
    Window window_;
    ReportedCounts reported_;
    std::deque<QByteArray> recentRaw_;
    std::int64_t recentRawBytes_ = 0;
    PulseRecordStream::Format recentRawFormat_;
};

} // namespace keldra
