#pragma once

// A recorder on fake hardware and a test clock, with its diagnostic events collected, for the
// tests of what a running recording does over time.

#include "FakeAudioHardware.h"
#include "RecorderEventLog.h"

#include "audio/AudioRecorder.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace keldra::test {

struct RecorderRig {
    static constexpr AudioDeviceID deskMic = FakeAudioHardware::deskMic;
    static constexpr AudioDeviceID usbMic = FakeAudioHardware::usbMic;
    static constexpr AudioDeviceID speakers = FakeAudioHardware::speakers;

    TestClock clock;
    FakeAudioHardware hardware;
    std::shared_ptr<RecorderEventLog> events = std::make_shared<RecorderEventLog>();
    std::optional<AudioRecorder> recorder;

    RecorderRig()
    {
        hardware.addDesk();
        RemoteLog::install(events);
        recorder.emplace(hardware, clock);
    }
    ~RecorderRig()
    {
        if (recorder->isRecording())
            runTask(recorder->stop());
        recorder.reset();
        RemoteLog::install(nullptr);
    }

    void start() { runTask(recorder->startRecording()); }

    // Lets queued main-thread work (event lines, hops from other threads) run.
    void settle() { QCoreApplication::processEvents(); }

    void advance(double seconds)
    {
        clock.advance(std::chrono::microseconds(std::llround(seconds * 1e6)));
    }

    // Advances the clock and runs the duration timer's tick, as a running recording would.
    void tick(double afterSeconds)
    {
        advance(afterSeconds);
        recorder->durationTick();
        settle();
    }

    // The engine the recorder holds: the last one made that a failed binding did not discard.
    FakeMicEngineState& engine()
    {
        for (auto made = hardware.engines.rbegin(); made != hardware.engines.rend(); ++made) {
            if (!(*made)->destroyed)
                return **made;
        }
        return *hardware.lastEngine();
    }
    FakeCapturerState& capturer() { return *hardware.lastCapturer(); }

    // Both sources for the given seconds in 0.2-second blocks, the clock moving along and the
    // recorder ticking: the microphone at a constant sample value, system audio at a constant
    // 16-bit sample.
    void feed(double seconds, float micValue, std::int16_t systemValue)
    {
        const auto blocks = std::llround(seconds / 0.2);
        const QByteArray systemBlock = FakeAudioHardware::constantPCM(3200, systemValue);
        for (std::int64_t i = 0; i < blocks; ++i) {
            engine().pushConstant(micValue, 9600);
            capturer().push(systemBlock, 0);
            tick(0.2);
        }
    }
};

} // namespace keldra::test
