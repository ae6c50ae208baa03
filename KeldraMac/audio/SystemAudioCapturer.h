#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace keldra {

// A failure to set up system-audio capture; what() is the sentence logged.
class SystemAudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Capture of what other programs play on the default output, converted to 16 kHz mono
// 16-bit PCM and handed to onPCMData on the capturer's processing thread with the host time of
// the capture. One per recording; start() again after invalidate() rebuilds it.
class SystemAudioCapturer {
public:
    using PCMCallback = std::function<void(QByteArrayView pcm, std::uint64_t hostTime)>;

    // Figures since the previous takeWindow().
    struct Window {
        std::int64_t ioBlocks = 0;
        std::int64_t droppedBlocks = 0;
        std::int64_t invalidHostTimes = 0;
        std::int64_t sampleTimeJumps = 0;
        std::int64_t converterErrors = 0;
        std::int64_t rawSamples = 0;
        std::int64_t rawZeros = 0;
        double rawSumSquares = 0;
        float rawPeak = 0;
        std::int64_t convertedSamples = 0;
        std::int64_t convertedZeros = 0;
        double convertedSumSquares = 0;
    };
    using Fields = QMap<QString, QString>;

    virtual ~SystemAudioCapturer() = default;

    // Set before start().
    virtual void setOnPCMData(PCMCallback callback) = 0;
    // Throws SystemAudioError.
    virtual void start() = 0;
    // Never fails; nothing happens when nothing is set up. No onPCMData call runs after it returns.
    virtual void invalidate() = 0;
    virtual std::int64_t droppedIOBlockCount() const = 0;
    virtual Window takeWindow() = 0;
    // "tapFormat", "aggregateFormat", "aggregateRate".
    virtual Fields formatDiagnostics() = 0;
    // Writes the recently kept raw capture (up to 45 s) to the file; false when nothing was kept
    // or writing failed.
    virtual bool saveRawTapClip(const QString& path) = 0;

    // Converted float samples as 16-bit PCM, with the figures of the statistics window.
    struct PCM16 {
        QByteArray bytes;
        std::int64_t zeros = 0;
        double sumSquares = 0;
    };
    // Each sample clamped to -1...1 (NaN as 1), scaled by 32767 and truncated toward zero; the
    // squares summed are the clamped values'.
    static PCM16 pcm16(const float* samples, std::int64_t count);

    // "ioBlocks", "droppedBlocks", "invalidHostTimes", "sampleTimeJumps", "converterErrors",
    // "rawDBFS", "rawZeroPct", "rawPeak", "convertedDBFS", "convertedZeroPct".
    static Fields windowReportFields(const Window& window);

    // The process-wide record of the objects a capture sets up on the sound server (0 for none),
    // released when the program ends, however it ends.
    static std::atomic<std::uint32_t> aggregateDeviceID;
    static std::atomic<std::uint32_t> processTapID;
    // Releases what is recorded, at most once each; true when something was released.
    static bool releaseRecordedResources();
};

} // namespace keldra
