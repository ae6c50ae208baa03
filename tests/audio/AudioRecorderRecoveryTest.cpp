#include "PulseTestServer.h"
#include "RecorderRig.h"

#include "audio/AudioRecorderError.h"
#include "support/OutputCapture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using Level = RemoteLog::Level;

QStringList recoveryLines(const OutputCapture& output, const QString& beginning)
{
    return output.linesStartingWith(QStringLiteral("[AudioRecorder] ") + beginning);
}

// Spins the event loop for a while, so that any delayed work that is due gets its chance.
void letDelayedWorkRun()
{
    waitUntil([] { return false; }, std::chrono::milliseconds(600));
}

class AudioRecorderRecoveryTest : public ::testing::Test {
protected:
    std::vector<std::pair<double, float>> meters; // outlives the recorder, which reports until it stops
    RecorderRig rig;
    AudioRecorder& recorder = *rig.recorder;

    std::vector<RecorderEventLog::Entry> rebuilds() const
    {
        std::vector<RecorderEventLog::Entry> found;
        for (const auto& entry : rig.events->entries) {
            if (entry.message == QStringLiteral("Mic rebuilt") || entry.message == QStringLiteral("Mic rebuild failed"))
                found.push_back(entry);
        }
        return found;
    }
};

// The watchdog's back-off while the microphone stays dead: rebuilt after 3 s, then no sooner
// than 6 s later, then 12 s; whether the rebuilds bind an engine that delivers nothing or find no
// input left to bind.
TEST_F(AudioRecorderRecoveryTest, StalledMicrophoneIsRebuiltWithBackOff)
{
    for (const bool inputLeft : {true, false}) {
        SCOPED_TRACE(inputLeft ? "rebinds succeed" : "no input left");
        RecorderRig dead;
        dead.start();
        if (!inputLeft) {
            dead.hardware.devices.erase(dead.hardware.devices.begin());
            dead.hardware.defaultInput.reset();
        }
        const auto rebuildCount = [&] {
            return dead.events->named(QStringLiteral("Mic rebuilt")).size()
                + dead.events->named(QStringLiteral("Mic rebuild failed")).size();
        };
        // The duration timer's ticks, 0.2 s apart.
        std::vector<int> rebuiltAtTick;
        for (int tick = 1; tick <= 110; ++tick) {
            const std::size_t before = rebuildCount();
            dead.tick(0.2);
            if (rebuildCount() > before)
                rebuiltAtTick.push_back(tick);
        }
        EXPECT_EQ(rebuiltAtTick, (std::vector<int>{15, 45, 105})); // 3 s, 9 s and 21 s in
        const auto first = dead.events->named(inputLeft ? QStringLiteral("Mic rebuilt") : QStringLiteral("Mic rebuild failed")).front();
        EXPECT_EQ(first.level, Level::warning);
        EXPECT_EQ(first.fields.value(QStringLiteral("reason")), QStringLiteral("mic stopped delivering"));
        EXPECT_EQ(first.fields.value(QStringLiteral("secondsSinceBuffer")), QStringLiteral("3.0"));
        EXPECT_EQ(first.fields.value(QStringLiteral("secondsSinceSignal")), QStringLiteral("never"));
        EXPECT_EQ(first.fields.value(QStringLiteral("fromInput")), QStringLiteral("Desk Mic"));
        EXPECT_EQ(first.fields.value(QStringLiteral("boundFormat")), QStringLiteral("48000.0Hz/2ch"));
        if (!inputLeft) {
            EXPECT_EQ(first.fields.value(QStringLiteral("error")), QStringLiteral("no input device"));
            // The bound device is gone, so its live format cannot be read.
            EXPECT_EQ(first.fields.value(QStringLiteral("liveFormat")), QStringLiteral("unknown"));
        }
    }
}

// A buffer in the middle of a fault makes a healthy tick, which starts the back-off afresh.
TEST_F(AudioRecorderRecoveryTest, HealthyTickResetsTheBackOff)
{
    rig.start();
    rig.hardware.unbindable.insert(RecorderRig::deskMic);
    rig.tick(3.0);
    ASSERT_EQ(rebuilds().size(), 1u);
    EXPECT_EQ(rebuilds().back().fields.value(QStringLiteral("error")), QStringLiteral("The device cannot be bound"));

    rig.advance(1.0);
    rig.engine().pushConstant(0.0f, 4800);
    rig.tick(0.2);
    rig.tick(2.6);
    EXPECT_EQ(rebuilds().size(), 1u);
    // 3 s without a buffer again, 4 s after the last rebuild: a new fault waits 3 s, not 6.
    rig.tick(0.2);
    EXPECT_EQ(rebuilds().size(), 2u);
}

// Silent buffers, one a second, from whichever engine the recorder holds; the seconds (counted
// from 1) after which a rebuild was logged.
std::vector<int> rebuiltAfterSilentSeconds(RecorderRig& rig, int seconds)
{
    std::vector<int> rebuiltAt;
    for (int second = 1; second <= seconds; ++second) {
        const std::size_t before = rig.events->named(QStringLiteral("Mic rebuilt")).size();
        rig.engine().pushConstant(0.0f, 48000);
        rig.tick(1.0);
        if (rig.events->named(QStringLiteral("Mic rebuilt")).size() > before)
            rebuiltAt.push_back(second);
    }
    return rebuiltAt;
}

// A microphone that gave signal and then 10 s of silence is rebuilt, with back-off 10, 20, 40 s
// while the silence lasts; one that never gave signal is left alone however long it is silent.
TEST_F(AudioRecorderRecoveryTest, SilentMicrophoneIsRebuiltOnlyAfterItHadSignal)
{
    rig.start();
    EXPECT_TRUE(rebuiltAfterSilentSeconds(rig, 40).empty());

    rig.engine().pushConstant(0.5f, 4800);
    EXPECT_EQ(rebuiltAfterSilentSeconds(rig, 80), (std::vector<int>{10, 30, 70}));
    ASSERT_EQ(rebuilds().size(), 3u);
    const auto first = rebuilds().front();
    EXPECT_EQ(first.message, QStringLiteral("Mic rebuilt"));
    EXPECT_EQ(first.level, Level::warning);
    EXPECT_EQ(first.fields.value(QStringLiteral("reason")), QStringLiteral("mic delivers only silence"));
    EXPECT_EQ(first.fields.value(QStringLiteral("secondsSinceSignal")), QStringLiteral("10.0"));
    EXPECT_EQ(first.fields.value(QStringLiteral("secondsSinceBuffer")), QStringLiteral("1.0"));
    EXPECT_EQ(first.fields.value(QStringLiteral("engineWasRunning")), QStringLiteral("true"));
    EXPECT_EQ(first.fields.value(QStringLiteral("toInput")), QStringLiteral("Desk Mic"));
    EXPECT_EQ(first.fields.value(QStringLiteral("recordingSeconds")), QStringLiteral("50"));
    EXPECT_EQ(rig.hardware.engines.size(), 4u);

    // Signal ends the fault: the next silence is rebuilt after 10 s again, not 80.
    rig.engine().pushConstant(0.5f, 4800);
    EXPECT_EQ(rebuiltAfterSilentSeconds(rig, 15), (std::vector<int>{10}));
}

// A stall outranks silence: buffers that stop after a quiet stretch are a stopped microphone,
// and the event says how long it had been silent.
TEST_F(AudioRecorderRecoveryTest, StoppedBuffersAfterSilenceAreAStall)
{
    rig.start();
    rig.engine().pushConstant(0.5f, 4800);
    EXPECT_TRUE(rebuiltAfterSilentSeconds(rig, 6).empty());
    rig.tick(3.0);
    ASSERT_EQ(rebuilds().size(), 1u);
    EXPECT_EQ(rebuilds().front().fields.value(QStringLiteral("reason")), QStringLiteral("mic stopped delivering"));
    EXPECT_EQ(rebuilds().front().fields.value(QStringLiteral("secondsSinceSignal")), QStringLiteral("9.0"));
}

TEST_F(AudioRecorderRecoveryTest, UnpluggedMicrophoneIsRebuiltOnTheDefaultInput)
{
    rig.start();
    rig.hardware.addMicrophone(RecorderRig::usbMic, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
    rig.hardware.devices.erase(rig.hardware.devices.begin());
    rig.hardware.defaultInput = RecorderRig::usbMic;

    rig.tick(3.0);
    ASSERT_EQ(rebuilds().size(), 1u);
    const auto rebuild = rebuilds().front();
    EXPECT_EQ(rebuild.message, QStringLiteral("Mic rebuilt"));
    EXPECT_EQ(rebuild.fields.value(QStringLiteral("fromInput")), QStringLiteral("Desk Mic"));
    EXPECT_EQ(rebuild.fields.value(QStringLiteral("fromTransport")), QStringLiteral("built-in"));
    EXPECT_EQ(rebuild.fields.value(QStringLiteral("toInput")), QStringLiteral("USB Mic"));
    EXPECT_EQ(rebuild.fields.value(QStringLiteral("toTransport")), QStringLiteral("usb"));
    EXPECT_EQ(rig.engine().boundDevice, RecorderRig::usbMic);
    EXPECT_TRUE(rig.engine().running);

    // The new engine delivers: healthy again.
    rig.engine().pushConstant(0.1f, 4800);
    rig.tick(2.0);
    EXPECT_EQ(rebuilds().size(), 1u);
}

TEST_F(AudioRecorderRecoveryTest, FormatChangesRebindOnceAfterTheLast)
{
    OutputCapture output;
    rig.start();
    ASSERT_EQ(rig.hardware.inputWatchers.size(), 1u);
    rig.hardware.devices.front().inputStream = StreamDescription{44100, 1, 32, true, false};
    rig.hardware.inputWatchers.back()->fire();
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    rig.hardware.inputWatchers.back()->fire();

    ASSERT_TRUE(waitUntil([&] { return rig.hardware.engines.size() == 2; }));
    letDelayedWorkRun();
    EXPECT_EQ(rig.hardware.engines.size(), 2u);
    EXPECT_EQ(recoveryLines(output, QStringLiteral("Mic format changed from ")),
              QStringList{QStringLiteral("[AudioRecorder] Mic format changed from 48000.0Hz/2ch to 44100.0Hz/1ch; rebind")});
    EXPECT_EQ(rig.engine().boundDevice, RecorderRig::deskMic);
    EXPECT_TRUE(rig.events->named(QStringLiteral("Mic rebuilt")).empty());
}

TEST_F(AudioRecorderRecoveryTest, UnchangedFormatOrRunningEngineLeavesTheMicrophoneAlone)
{
    OutputCapture output;
    rig.start();
    rig.hardware.inputWatchers.back()->fire();
    letDelayedWorkRun();
    EXPECT_TRUE(recoveryLines(output, QStringLiteral("Mic format changed")).isEmpty());
    rig.engine().fireConfigurationChange(); // the engine is still running
    letDelayedWorkRun();
    EXPECT_EQ(rig.hardware.engines.size(), 1u);
    EXPECT_TRUE(rebuilds().empty());

    // The same change after the engine stopped rebuilds it.
    rig.engine().running = false;
    rig.engine().fireConfigurationChange();
    ASSERT_TRUE(waitUntil([&] { return !rebuilds().empty(); }));
    EXPECT_EQ(rebuilds().front().fields.value(QStringLiteral("reason")), QStringLiteral("engine configuration changed"));
    EXPECT_EQ(rebuilds().front().fields.value(QStringLiteral("engineWasRunning")), QStringLiteral("false"));
    EXPECT_EQ(rig.hardware.engines.size(), 2u);
}

TEST_F(AudioRecorderRecoveryTest, PauseAndResumeContinueTheDuration)
{
    recorder.setOnMeterUpdate([&](double duration, float level) { meters.emplace_back(duration, level); });
    rig.start();
    rig.tick(42.0);

    const std::size_t metersBefore = meters.size();
    recorder.pause();
    recorder.pause();
    EXPECT_EQ(meters.size(), metersBefore + 1);
    EXPECT_TRUE(recorder.isPaused());
    EXPECT_TRUE(rig.engine().paused);
    EXPECT_FALSE(rig.capturer().running);
    EXPECT_EQ(meters.back(), (std::pair<double, float>{42.0, 0.0f}));

    rig.advance(10.0);
    runTask(recorder.resume());
    EXPECT_FALSE(recorder.isPaused());
    EXPECT_TRUE(rig.engine().running);
    EXPECT_TRUE(rig.capturer().running);
    rig.tick(1.0);
    EXPECT_DOUBLE_EQ(recorder.duration(), 43.0);

    // Resuming a running recording does nothing.
    const int starts = rig.engine().starts;
    runTask(recorder.resume());
    EXPECT_EQ(rig.engine().starts, starts);

    // No watchdog while paused: a long pause is not a stall.
    const std::size_t rebuildsBefore = rebuilds().size();
    recorder.pause();
    rig.tick(60.0);
    EXPECT_EQ(rebuilds().size(), rebuildsBefore);
}

TEST_F(AudioRecorderRecoveryTest, ResumeFailures)
{
    OutputCapture output;
    rig.start();
    rig.feed(1.0, 0.3f, 8000);
    const Timestamp pausedAt = rig.clock.now();
    recorder.pause();

    rig.advance(5.0);
    rig.hardware.engineStartFailures = 1;
    EXPECT_THROW(runTask(recorder.resume()), std::runtime_error);
    EXPECT_TRUE(recorder.isPaused());

    rig.advance(5.0);
    rig.capturer().startError = QStringLiteral("The tap is gone");
    runTask(recorder.resume());
    EXPECT_FALSE(recorder.isPaused());
    // The mix stays paused until the resume that worked, so the anchor's pauses span all of it.
    const auto anchor = recorder.sourceSessionAnchor();
    ASSERT_TRUE(anchor);
    ASSERT_FALSE(anchor->pauses.empty());
    EXPECT_EQ(anchor->pauses.front().wallStart, pausedAt);
    EXPECT_EQ(anchor->pauses.back().wallEnd, rig.clock.now());
    for (std::size_t i = 1; i < anchor->pauses.size(); ++i)
        EXPECT_EQ(anchor->pauses[i].wallStart, anchor->pauses[i - 1].wallEnd);
    EXPECT_EQ(recoveryLines(output, QStringLiteral("System audio capturer restart failed")),
              QStringList{QStringLiteral("[AudioRecorder] System audio capturer restart failed: The tap is gone. "
                                         "Mixer will fall back to mic-only.")});
}

TEST_F(AudioRecorderRecoveryTest, SwitchingToAnUnavailableMicrophoneKeepsTheOldOne)
{
    rig.start();
    const auto selected = recorder.selectedDevice();
    const AudioDevice gone{QStringLiteral("gone"), QStringLiteral("Gone Mic"), AudioDevice::portTypeName,
                           QStringLiteral("gone")};
    try {
        recorder.selectDevice(gone);
        FAIL() << "switching to an unavailable microphone succeeded";
    } catch (const AudioRecorderError& error) {
        EXPECT_EQ(error.code(), 4);
        EXPECT_STREQ(error.what(), "That microphone is not available");
    }
    EXPECT_EQ(recorder.selectedDevice(), selected);
    EXPECT_EQ(rig.hardware.engines.size(), 1u);
    EXPECT_TRUE(rig.engine().running);
}

TEST_F(AudioRecorderRecoveryTest, SwitchingMicrophonesWhileRecording)
{
    OutputCapture output;
    rig.hardware.addMicrophone(RecorderRig::usbMic, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
    rig.start();
    recorder.selectDevice({QStringLiteral("usb-mic"), QStringLiteral("USB Mic"), AudioDevice::portTypeName,
                           QStringLiteral("usb-mic")});
    rig.settle();
    EXPECT_EQ(rig.engine().boundDevice, RecorderRig::usbMic);
    EXPECT_EQ(recoveryLines(output, QStringLiteral("Switched microphone")),
              QStringList{QStringLiteral("[AudioRecorder] Switched microphone to USB Mic (usb-mic) while recording")});
    const auto switched = rig.events->named(QStringLiteral("Recording microphone switched"));
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched.front().fields.value(QStringLiteral("toMic")), QStringLiteral("USB Mic"));
}

// On the real sound server: the microphone the recording was bound to goes away, and the
// recording goes on with the default input.
TEST(AudioRecorderRecoveryOnPulse, UnpluggedMicrophoneGivesWayToTheDefaultInput)
{
    if (!pulseServerRuns())
        GTEST_SKIP() << "needs the private pulseaudio of with-pulse";
    bool loaded = false;
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                  QStringLiteral("source_name=keldra_usb_mic"),
                                  QStringLiteral("master=keldra_mic_feed.monitor"),
                                  QStringLiteral("source_properties=device.description=USBMic")},
                                 &loaded).trimmed();
    ASSERT_TRUE(loaded);

    auto events = std::make_shared<RecorderEventLog>();
    RemoteLog::install(events);
    AudioRecorder recorder(AudioHardware::system());
    recorder.selectDevice({QStringLiteral("keldra_usb_mic"), QStringLiteral("USBMic"), AudioDevice::portTypeName,
                           QStringLiteral("keldra_usb_mic")});
    runTask(recorder.startRecording());
    ASSERT_EQ(recorder.micDeviceInfo()->name, QStringLiteral("USBMic"));

    pactl({QStringLiteral("unload-module"), module});
    const QString rebuilt = QStringLiteral("Mic rebuilt");
    ASSERT_TRUE(serveEventsUntil([&] { return !events->named(rebuilt).empty(); }));
    const auto fields = events->named(rebuilt).front().fields;
    EXPECT_EQ(fields.value(QStringLiteral("fromInput")), QStringLiteral("USBMic"));
    EXPECT_EQ(fields.value(QStringLiteral("toInput")), QStringLiteral("Microphone"));
    EXPECT_EQ(recorder.micDeviceInfo()->name, QStringLiteral("Microphone"));

    // The default input delivers: speech played into it reaches the recorder.
    EXPECT_FALSE(recorder.micActivity().read().lastSignalAt);
    speakInto(QStringLiteral("keldra_mic_feed"), QStringLiteral("still recording"));
    EXPECT_TRUE(serveEventsUntil([&] { return recorder.micActivity().read().lastSignalAt.has_value(); }));
    runTask(recorder.stop());
    EXPECT_TRUE(QFileInfo(*recorder.audioFileURL()).size() > 0);
    EXPECT_EQ(events->named(QStringLiteral("Mic rebuild failed")).size(), 0u);
    RemoteLog::install(nullptr);
}

TEST(AudioRecorderFormatText, WritesRateWithAFractionAndChannels)
{
    const std::pair<std::optional<InputFormat>, QString> cases[] = {
        {std::nullopt, QStringLiteral("unknown")},
        {InputFormat{48000, 2}, QStringLiteral("48000.0Hz/2ch")},
        {InputFormat{22050.5, 1}, QStringLiteral("22050.5Hz/1ch")},
    };
    for (const auto& [format, text] : cases)
        EXPECT_EQ(AudioRecorder::formatText(format), text);
}

} // namespace
} // namespace keldra::test
