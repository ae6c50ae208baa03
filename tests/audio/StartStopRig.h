#pragma once

// A recorder on fake hardware with its console lines, chunks and meter updates collected, for
// the tests of starting and stopping a recording.

#include "FakeAudioHardware.h"

#include "audio/AudioRecorder.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <vector>

namespace keldra::test {

struct StartStopRig {
    struct Chunk {
        QByteArray wav;
        double start;
        double end;
        std::int64_t index;
    };
    struct Meter {
        double duration;
        float level;
        bool recording;
    };

    static constexpr AudioDeviceID deskMic = FakeAudioHardware::deskMic;
    static constexpr AudioDeviceID usbMic = FakeAudioHardware::usbMic;
    static constexpr AudioDeviceID speakers = FakeAudioHardware::speakers;

    explicit StartStopRig(const Clock& clock = testClock) : recorder(hardware, clock)
    {
        hardware.addDesk(true);
        recorder.chunkProcessor().setChunkDurationSeconds(1);
        recorder.setOnChunkReady([this](const QByteArray& wav, double start, double end, std::int64_t index) {
            chunks.push_back({wav, start, end, index});
        });
        recorder.setOnMeterUpdate([this](double duration, float level) {
            meters.push_back({duration, level, recorder.isRecording()});
        });
    }
    ~StartStopRig()
    {
        if (recorder.isRecording())
            runTask(recorder.stop());
    }

    void start() { runTask(recorder.startRecording()); }
    FakeMicEngineState& engine() { return *hardware.lastEngine(); }
    FakeCapturerState& capturer() { return *hardware.lastCapturer(); }

    // Seconds of both sources in 0.1 s blocks stamped on the host clock, as capture would: the
    // microphone 48 kHz stereo float at a constant value, system audio 16-bit at a constant sample.
    void feed(double seconds, float micValue, std::int16_t systemValue)
    {
        using namespace std::chrono;
        const auto blocks = std::int64_t(seconds * 10);
        const QByteArray systemBlock = pcm(1600, systemValue);
        for (std::int64_t i = 0; i < blocks; ++i) {
            const auto at = std::uint64_t((hostStart + milliseconds(100 * (fed + i))).time_since_epoch().count());
            engine().pushConstant(micValue, 4800, at);
            if (!hardware.capturers.empty())
                capturer().push(systemBlock, at);
        }
        fed += blocks;
    }

    static QByteArray pcm(qsizetype samples, std::int16_t value) { return FakeAudioHardware::constantPCM(samples, value); }

    static inline TestClock testClock{Timestamp{std::chrono::seconds(1'750'000'000)}};

    OutputCapture output;
    FakeAudioHardware hardware;
    AudioRecorder recorder;
    std::vector<Chunk> chunks;
    std::vector<Meter> meters;
    // Host times of fed audio begin a minute back, so no source looks stalled against the clock.
    std::chrono::steady_clock::time_point hostStart = std::chrono::steady_clock::now() - std::chrono::minutes(1);
    std::int64_t fed = 0;
};

// The first 8 bytes of a WAV header's sizes: RIFF size and data size.
inline std::pair<std::uint32_t, std::uint32_t> wavHeaderSizes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray header = file.read(44);
    if (header.size() < 44)
        return {0, 0};
    std::uint32_t riff;
    std::uint32_t data;
    memcpy(&riff, header.constData() + 4, 4);
    memcpy(&data, header.constData() + 40, 4);
    return {riff, data};
}

} // namespace keldra::test
