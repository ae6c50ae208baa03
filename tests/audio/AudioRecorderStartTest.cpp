#include "StartStopRig.h"
#include "PulseTestServer.h"
#include "support/OutputCapture.h"

#include "audio/AudioRecorderError.h"
#include "audio/PulseMicEngine.h"
#include "audio/UserFolderName.h"
#include "api/models/SourceActivityFrames.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>

namespace keldra {
namespace {

using test::FakeAudioHardware;
using test::runTask;
using test::StartStopRig;
using test::waitUntil;

// A tone at half scale, as a 16-bit mono WAV file of the given length.
void writeTone(const QString& path, int seconds, int hertz)
{
    constexpr std::uint32_t rate = 16000;
    const std::uint32_t dataBytes = rate * std::uint32_t(seconds) * 2;
    QByteArray wav;
    const auto put32 = [&](std::uint32_t value) { wav.append(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&](std::uint16_t value) { wav.append(reinterpret_cast<const char*>(&value), 2); };
    wav.append("RIFF");
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(dataBytes);
    for (std::uint32_t i = 0; i < dataBytes / 2; ++i)
        put16(std::uint16_t(std::int16_t(std::lround(16383 * std::sin(2 * std::numbers::pi * hertz * i / rate)))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

// A stream of its own on the default microphone, which hears what plays into the feed. A null sink
// renders up to two seconds ahead until a stream asks it for less, and a stream opened on its
// monitor hears none of what was rendered before: a new stream's first sound comes only once that
// has played out. While this stream runs the sink renders in short blocks, so a recording started
// then hears from its start what the feed plays.
class MicListener {
public:
    MicListener() : engine_({}) {}

    bool hearsTheFeed()
    {
        const std::optional<InputFormat> format = engine_.inputFormat();
        if (!format)
            return false;
        engine_.installTap(4096, *format, [this](const MicTapBuffer& buffer) {
            for (std::int64_t i = 0; i < buffer.frameLength * buffer.channelCount; ++i)
                heard_ = heard_ || std::fabs(buffer.samples[i]) > 0.25f;
        });
        engine_.start();
        return test::serveEventsUntil([this] { return heard_.load(); });
    }

private:
    std::atomic<bool> heard_ = false; // outlives the engine, whose tap sets it
    PulseMicEngine engine_;
};

double rms(const std::int16_t* samples, std::int64_t count)
{
    double sum = 0;
    for (std::int64_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count > 0 ? std::sqrt(sum / double(count)) / 32768 : 0;
}

QStringList recorderLines(const test::OutputCapture& output)
{
    return output.linesStartingWith(QStringLiteral("[AudioRecorder] "));
}

TEST(AudioRecorderStartTest, SelectionFollowsTheDefaultUnlessChosenAndStillListed)
{
    StartStopRig rig;
    AudioRecorder& recorder = rig.recorder;
    recorder.refreshAvailableDevices();
    ASSERT_EQ(recorder.availableDevices().size(), 2u);
    EXPECT_EQ(recorder.selectedDevice()->uid, QStringLiteral("desk-mic"));

    // An explicit choice stays while its device is listed, whatever the default does.
    recorder.selectDevice(recorder.availableDevices()[1]);
    rig.hardware.defaultInput = StartStopRig::deskMic;
    recorder.refreshAvailableDevices();
    EXPECT_EQ(recorder.selectedDevice()->uid, QStringLiteral("usb-mic"));

    // Unplugged: the choice is forgotten and the selection follows the default again.
    rig.hardware.devices.erase(rig.hardware.devices.begin() + 1);
    recorder.refreshAvailableDevices();
    EXPECT_EQ(recorder.selectedDevice()->uid, QStringLiteral("desk-mic"));
    rig.hardware.devices.insert(rig.hardware.devices.begin() + 1,
        test::FakeDevice{StartStopRig::usbMic, QStringLiteral("usb-mic"), QStringLiteral("USB Mic")});
    rig.hardware.defaultInput = StartStopRig::usbMic;
    recorder.refreshAvailableDevices();
    EXPECT_EQ(recorder.selectedDevice()->uid, QStringLiteral("usb-mic"));

    rig.hardware.devices.clear();
    recorder.refreshAvailableDevices();
    EXPECT_TRUE(recorder.availableDevices().empty());
    EXPECT_EQ(recorder.selectedDevice(), std::nullopt);
}

TEST(AudioRecorderStartTest, DirectPathDeliversChunksFromTheTap)
{
    StartStopRig rig;
    rig.hardware.systemAudio = false;
    rig.recorder.refreshAvailableDevices();
    rig.recorder.selectDevice(rig.recorder.availableDevices()[1]);
    AudioChunkProcessor::setAccountKey(QStringLiteral("user-1"));
    rig.start();
    AudioChunkProcessor::setAccountKey(std::nullopt);
    EXPECT_TRUE(rig.recorder.audioFileURL()->contains(
        QStringLiteral("/users/") + userFolderName(QStringLiteral("user-1")) + QStringLiteral("/recordings/recording-")));

    const test::FakeMicEngineState& engine = rig.engine();
    EXPECT_EQ(engine.boundDevice, StartStopRig::usbMic);
    EXPECT_EQ(engine.tapBufferFrames, 4096);
    EXPECT_EQ(engine.tapFormat, (InputFormat{48000, 2}));
    EXPECT_TRUE(engine.running);
    EXPECT_TRUE(rig.recorder.isRecording());
    EXPECT_EQ(rig.hardware.capturers.size(), 0u);
    EXPECT_EQ(rig.hardware.routeMonitors.size(), 0u);
    EXPECT_EQ(rig.hardware.outputWatchers.size(), 0u);
    EXPECT_EQ(rig.recorder.micDeviceInfo(), std::nullopt);
    ASSERT_EQ(rig.hardware.inputWatchers.size(), 1u);
    EXPECT_EQ(rig.hardware.inputWatchers[0]->device, StartStopRig::usbMic);
    ASSERT_EQ(rig.meters.size(), 1u);
    EXPECT_EQ(rig.meters[0].duration, 0);

    const QString file = *rig.recorder.audioFileURL();
    EXPECT_EQ(recorderLines(rig.output),
        (QStringList{QStringLiteral("[AudioRecorder] Recording to: ") + file,
            QStringLiteral("[AudioRecorder] System audio: available=true, permission=false"),
            QStringLiteral("[AudioRecorder] Bound input node to device USB Mic (usb-mic)"),
            QStringLiteral("[AudioRecorder] Using direct mic → chunk processor (no system audio)"),
            QStringLiteral("[AudioRecorder] Engine started, tapFormat=") + AudioRecorder::formatText(InputFormat{48000, 2})
                + QStringLiteral(", starting duration timer")}));

    rig.feed(2.5, 0.25f, 0);
    ASSERT_TRUE(waitUntil([&] { return rig.chunks.size() == 2 && rig.recorder.deliveryCounter().count() == 0; }));
    EXPECT_EQ(rig.chunks[1].index, 1);
    EXPECT_EQ(rig.chunks[1].start, 1.0);
    EXPECT_EQ(rig.chunks[1].end, 2.0);
    EXPECT_EQ(rig.chunks[0].wav.size(), 44 + 32000);
    EXPECT_GT(rig.recorder.audioLevel(), 0.5f) << "the level follows the tap and the processor";
}

TEST(AudioRecorderStartTest, BindsTheSelectionElseTheSystemsInput)
{
    struct Case {
        const char* name;
        bool selectUSB;
        bool unplugUSB;
        bool usbUnbindable;
        std::optional<AudioDeviceID> defaultInput;
        std::optional<AudioDeviceID> engineBound;
        std::optional<AudioDeviceID> watched; // the bound device
        QString bindLine;
        SourceDevice micInfo;
    };
    const QString unknown = QStringLiteral("unknown");
    const Case cases[] = {
        {"selected", true, false, false, StartStopRig::deskMic, StartStopRig::usbMic, StartStopRig::usbMic,
            QStringLiteral("[AudioRecorder] Bound input node to device USB Mic (usb-mic)"),
            {QStringLiteral("USB Mic"), QStringLiteral("usb")}},
        {"unplugged before start", true, true, false, StartStopRig::deskMic, std::nullopt, StartStopRig::deskMic,
            QString(), {QStringLiteral("Desk Mic"), QStringLiteral("built-in")}},
        {"cannot be bound", true, false, true, StartStopRig::deskMic, std::nullopt, StartStopRig::deskMic,
            QStringLiteral("[AudioRecorder] Failed to bind input node to USB Mic: The device cannot be bound"),
            {QStringLiteral("USB Mic"), QStringLiteral("usb")}},
        {"no selection, no default", false, false, false, std::nullopt, std::nullopt, std::nullopt, QString(),
            {QStringLiteral("Unknown"), unknown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartStopRig rig;
        rig.hardware.defaultInput = c.defaultInput;
        if (c.selectUSB)
            rig.recorder.selectDevice({QStringLiteral("usb-mic"), QStringLiteral("USB Mic"), AudioDevice::portTypeName,
                QStringLiteral("usb-mic")});
        if (c.unplugUSB)
            rig.hardware.devices.erase(rig.hardware.devices.begin() + 1);
        if (c.usbUnbindable)
            rig.hardware.unbindable.insert(StartStopRig::usbMic);
        rig.start();

        EXPECT_TRUE(rig.recorder.isRecording());
        EXPECT_EQ(rig.engine().boundDevice, c.engineBound);
        if (c.watched) {
            ASSERT_EQ(rig.hardware.inputWatchers.size(), 1u);
            EXPECT_EQ(rig.hardware.inputWatchers[0]->device, c.watched);
        } else {
            EXPECT_TRUE(rig.hardware.inputWatchers.empty());
        }
        const QStringList bindLines = rig.output.linesStartingWith(QStringLiteral("[AudioRecorder] Bound input"))
            + rig.output.linesStartingWith(QStringLiteral("[AudioRecorder] Failed to bind"));
        EXPECT_EQ(bindLines, c.bindLine.isEmpty() ? QStringList{} : QStringList{c.bindLine});
        EXPECT_EQ(rig.recorder.micDeviceInfo(), c.micInfo);
    }
}

TEST(AudioRecorderStartTest, MixerPathJoinsSystemAudioAndWritesTheSourcesBeside)
{
    StartStopRig rig;
    rig.recorder.refreshAvailableDevices();
    rig.start();

    EXPECT_EQ(rig.engine().boundDevice, StartStopRig::deskMic);
    EXPECT_TRUE(rig.capturer().running);
    EXPECT_EQ(rig.recorder.micDeviceInfo(), (SourceDevice{QStringLiteral("Desk Mic"), QStringLiteral("built-in")}));
    EXPECT_EQ(rig.recorder.outputRouteInfo(), (SourceDevice{QStringLiteral("Speakers"), QStringLiteral("built-in")}));
    ASSERT_EQ(rig.hardware.routeMonitors.size(), 1u);
    EXPECT_TRUE(rig.hardware.routeMonitors[0]->running);
    ASSERT_EQ(rig.hardware.outputWatchers.size(), 1u);
    EXPECT_FALSE(rig.hardware.outputWatchers[0]->released);

    const QStringList lines = recorderLines(rig.output);
    EXPECT_TRUE(lines.contains(QStringLiteral("[AudioRecorder] System audio: available=true, permission=true")));
    EXPECT_LT(lines.indexOf(QStringLiteral("[AudioRecorder] Mic engine started (before system audio tap)")),
        lines.indexOf(QStringLiteral("[AudioRecorder] SystemAudioCapturer started successfully")));
    EXPECT_FALSE(lines.filter(QStringLiteral("[AudioRecorder] Recording audio route at start: ")).isEmpty());

    rig.feed(2.5, 0.25f, 8000);
    ASSERT_TRUE(waitUntil([&] { return rig.chunks.size() == 2 && rig.recorder.deliveryCounter().count() == 0; }));
    // (0.25 + 8000 / 32767) / 2 of full scale: both sources are in the mix.
    const auto* samples = reinterpret_cast<const std::int16_t*>(rig.chunks[1].wav.constData() + 44);
    EXPECT_NEAR(samples[8000], (0.25 * 32767 + 8000) / 2, 150);

    const QStringList firstTap = rig.output.linesStartingWith(QStringLiteral("[AudioRecorder] First mic tap → mixer: "));
    ASSERT_EQ(firstTap.size(), 1);
    const int bytes = firstTap[0].section(u' ', -2, -2).toInt();
    EXPECT_GT(bytes, 3000);
    EXPECT_LE(bytes, 3200) << "a 4800-frame buffer at 48 kHz is at most 1600 frames";
    EXPECT_EQ(rig.output.linesStartingWith(QStringLiteral("[AudioRecorder] First mixed audio output: ")).size(), 1);

    const QFileInfo recording(*rig.recorder.audioFileURL());
    EXPECT_TRUE(QFileInfo::exists(recording.path() + u'/' + recording.completeBaseName() + QStringLiteral(".sources.wav")));
}

TEST(AudioRecorderStartTest, TapCapacityOfA4096FrameBufferAt48Kilohertz)
{
    StartStopRig rig;
    rig.start();
    std::vector<float> samples(4096 * 2, 0.1f);
    ASSERT_TRUE(rig.engine().push({samples.data(), 4096, 2, 48000, 1}));
    const QStringList firstTap = rig.output.linesStartingWith(QStringLiteral("[AudioRecorder] First mic tap → mixer: "));
    ASSERT_EQ(firstTap.size(), 1);
    EXPECT_LE(firstTap[0].section(u' ', -2, -2).toInt(), 2734) << "1366 frames and one held back before";
}

// The sound server hands fragments of a frame or two between the full ones: every frame reaches
// the recording, whatever the size of the buffers it came in.
TEST(AudioRecorderStartTest, TapBuffersOfAnySizeAreRecordedWhole)
{
    constexpr std::int64_t fedFrames = 12288; // 0.256 s at 48 kHz
    for (const std::int64_t frames : {1, 2, 3, 4096}) {
        SCOPED_TRACE(frames);
        StartStopRig rig;
        rig.hardware.systemAudio = false;
        rig.start();
        for (std::int64_t fed = 0; fed < fedFrames; fed += frames)
            ASSERT_TRUE(rig.engine().pushConstant(0.25f, frames));
        runTask(rig.recorder.stop());

        qsizetype recorded = 0;
        for (const StartStopRig::Chunk& chunk : rig.chunks)
            recorded += (chunk.wav.size() - 44) / 2;
        // Less only the converter's filter delay, which a stop does not flush.
        EXPECT_LE(recorded, fedFrames / 3);
        EXPECT_GE(recorded, fedFrames / 3 - 64);
    }
}

TEST(AudioRecorderStartTest, CapturerFailureFallsBackToTheMicrophoneAlone)
{
    StartStopRig rig;
    rig.hardware.capturerStartError = QStringLiteral("no monitor source");
    rig.start();

    EXPECT_TRUE(rig.recorder.isRecording());
    EXPECT_TRUE(rig.output.lines().contains(QStringLiteral(
        "[AudioRecorder] SystemAudioCapturer.start() failed: no monitor source. Falling back to mic-only via mixer "
        "passthrough.")));
    EXPECT_FALSE(rig.capturer().destroyed) << "kept for a later rebuild";
    rig.feed(2.5, 0.25f, 0);
    ASSERT_TRUE(waitUntil([&] { return !rig.chunks.empty(); }));
}

// A start failing after the file was made must not leave the processor recording into it.
TEST(AudioRecorderStartTest, FailedStartStopsTheProcessorAndTheNextStartWorks)
{
    struct Case {
        const char* name;
        bool systemAudio;
        bool noFormat;
        int startFailures;
    };
    const Case cases[] = {
        {"no tap format", false, true, 0},
        {"engine start, direct", false, false, 1},
        {"engine start, mixer", true, false, 1},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.name);
        StartStopRig rig;
        rig.hardware.systemAudio = failure.systemAudio;
        rig.hardware.engineStartFailures = failure.startFailures;
        if (failure.noFormat)
            rig.hardware.engineInputFormat = rig.hardware.engineOutputFormat = InputFormat{0, 2};
        try {
            rig.start();
            ADD_FAILURE() << "started";
        } catch (const AudioRecorderError& error) {
            EXPECT_TRUE(failure.noFormat);
            EXPECT_EQ(error.code(), 3);
            EXPECT_EQ(QString::fromUtf8(error.what()),
                QStringLiteral("Audio input unavailable – no valid format from input node"));
        } catch (const std::exception&) {
            EXPECT_FALSE(failure.noFormat);
        }
        EXPECT_FALSE(rig.recorder.isRecording());
        const QString first = *rig.recorder.audioFileURL();

        // Nothing more reaches the first file.
        bool processed = false;
        rig.recorder.chunkProcessor().process(StartStopRig::pcm(1600, 100), [&](auto, float) { processed = true; });
        bool barrier = false;
        rig.recorder.chunkProcessor().stop(0, [&](auto) { barrier = true; });
        ASSERT_TRUE(waitUntil([&] { return barrier; }));
        EXPECT_FALSE(processed);
        EXPECT_EQ(QFileInfo(first).size(), 44);
        EXPECT_EQ(test::wavHeaderSizes(first), (std::pair<std::uint32_t, std::uint32_t>{36, 0}));

        rig.hardware.engineInputFormat = InputFormat{48000, 2};
        rig.start();
        EXPECT_TRUE(rig.recorder.isRecording());
        EXPECT_NE(*rig.recorder.audioFileURL(), first);
    }
}

TEST(AudioRecorderStartTest, TapFormatPrefersAUsableEngineFormatAtTheDevicesRate)
{
    struct Case {
        std::optional<InputFormat> input;
        std::optional<InputFormat> output;
        std::optional<double> deviceRate; // none: no device given
        std::optional<InputFormat> expected;
        bool logsMismatch;
    };
    const Case cases[] = {
        {InputFormat{48000, 2}, InputFormat{44100, 1}, std::nullopt, InputFormat{48000, 2}, false},
        {InputFormat{48000, 0}, InputFormat{44100, 1}, std::nullopt, InputFormat{44100, 1}, false},
        {InputFormat{0, 2}, std::nullopt, std::nullopt, std::nullopt, false},
        {std::nullopt, InputFormat{0, 1}, 48000, std::nullopt, false},
        {InputFormat{44100, 1}, std::nullopt, 48000, InputFormat{48000, 1}, true},
        {InputFormat{48000, 2}, std::nullopt, 48000, InputFormat{48000, 2}, false},
        {InputFormat{48000, 2}, std::nullopt, 0, InputFormat{48000, 2}, false},
    };
    for (const Case& c : cases) {
        FakeAudioHardware hardware;
        hardware.engineInputFormat = c.input;
        hardware.engineOutputFormat = c.output;
        auto& mic = hardware.addMicrophone(4, QStringLiteral("mic"), QStringLiteral("Mic"));
        mic.inputStream->sampleRate = c.deviceRate.value_or(0);
        const std::unique_ptr<MicEngine> engine = hardware.makeMicEngine();
        test::OutputCapture output;
        EXPECT_EQ(AudioRecorder::tapFormat(*engine, hardware, c.deviceRate ? std::optional<AudioDeviceID>(4) : std::nullopt),
            c.expected);
        EXPECT_EQ(output.linesStartingWith(QStringLiteral("[AudioRecorder] Engine reports")),
            c.logsMismatch ? QStringList{QStringLiteral(
                                 "[AudioRecorder] Engine reports 44100.0 Hz but the mic runs at 48000.0 Hz; tapping at "
                                 "the mic's rate")}
                           : QStringList{});
    }
}

TEST(AudioRecorderStartTest, MeterLevelFromChannelZeroOfAtMost128Samples)
{
    const std::vector<float> quiet(256, 0.1f);
    std::vector<float> rightOnly(512, 0.0f);
    for (std::size_t i = 1; i < rightOnly.size(); i += 2)
        rightOnly[i] = 1.0f;
    // Loud only between the sampled frames of a 1024-frame buffer (every 8th is read).
    std::vector<float> between(1024, 0.0f);
    for (std::size_t i = 0; i < between.size(); ++i)
        between[i] = i % 8 ? 1.0f : 0.0f;
    const std::vector<float> loud(64, 0.9f);
    const std::pair<MicTapBuffer, float> cases[] = {
        {{quiet.data(), 0, 1, 48000, 0}, 0.0f},
        {{quiet.data(), 256, 1, 48000, 0}, 0.35f},
        {{rightOnly.data(), 256, 2, 48000, 0}, 0.0f},
        {{between.data(), 1024, 1, 48000, 0}, 0.0f},
        {{loud.data(), 64, 1, 48000, 0}, 1.0f},
    };
    for (const auto& [buffer, expected] : cases)
        EXPECT_NEAR(AudioRecorder::meterLevel(buffer), expected, 1e-6) << buffer.frameLength;
}

TEST(AudioRecorderStartTest, DurationTickReportsTheElapsedTime)
{
    test::TestClock clock;
    StartStopRig rig(clock);
    rig.hardware.systemAudio = false;
    rig.start();
    clock.advance(std::chrono::milliseconds(3400));
    rig.recorder.durationTick();
    EXPECT_DOUBLE_EQ(rig.recorder.duration(), 3.4);
    ASSERT_EQ(rig.meters.size(), 2u);
    EXPECT_DOUBLE_EQ(rig.meters[1].duration, 3.4);
    EXPECT_FALSE(rig.recorder.isSystemAudioSilent());
}

} // namespace
} // namespace keldra

namespace keldra {
namespace {

// The sound server never asks: access is whether there is a microphone, output monitors aside.
TEST(AudioRecorderMicrophoneAccessTest, GrantedExactlyWhenAMicrophoneIsListed)
{
    FakeAudioHardware hardware;
    EXPECT_FALSE(test::runTask(AudioRecorder::requestMicrophoneAccess(hardware)));
    hardware.addSpeakers(FakeAudioHardware::speakers, "speakers", "Speakers");
    EXPECT_FALSE(test::runTask(AudioRecorder::requestMicrophoneAccess(hardware)));
    hardware.addMicrophone(FakeAudioHardware::deskMic, "mic", "Microphone");
    EXPECT_TRUE(test::runTask(AudioRecorder::requestMicrophoneAccess(hardware)));
}

// The 10 ms frames without the tone, up to the last half second, where one source may outlast the
// other.
std::vector<std::int64_t> framesWithoutTheTone(const std::vector<std::int16_t>& samples)
{
    constexpr std::int64_t frame = 160;
    const auto frames = std::int64_t(samples.size()) / frame - 50;
    EXPECT_GT(frames, 100);
    std::vector<std::int64_t> quiet;
    for (std::int64_t i = 0; i < frames; ++i) {
        if (rms(samples.data() + i * frame, frame) < 0.05)
            quiet.push_back(i);
    }
    return quiet;
}

// What a recording on the sound server kept of a tone played into the microphone from before its
// start and one played into the speakers, from before it or from half a second in.
struct HeardTones {
    double ranSeconds = 0;
    double recordedSeconds = 0;
    std::vector<std::int64_t> quietMixed; // 10 ms frames of the file
    std::vector<std::int64_t> missingMic; // ms of 50 ms frames of the track, up to its last half second
    std::vector<std::int64_t> missingSystem;
    std::string mixer; // the mixer's diagnostics, for the failure text
};

// The 50 ms frames of which more than a quarter is missing from the track (dropped as late, or
// filled with silence): quieter than the tone by more than that.
std::vector<std::int64_t> framesMissing(const QByteArray& levels)
{
    std::vector<std::int64_t> at;
    for (qsizetype i = 0; i + 10 < levels.size(); ++i) {
        if (std::uint8_t(levels[i]) > 21)
            at.push_back(i * 50);
    }
    return at;
}

// The feed plays as a player does by default, into a sink that renders ahead, so the microphone's
// data comes in bursts and the server's latency estimates jitter.
void recordTones(bool speakersFirst, double seconds, HeardTones& heard)
{
    QTemporaryDir folder;
    const QString micTone = folder.filePath(QStringLiteral("mic.wav"));
    const QString speakersTone = folder.filePath(QStringLiteral("speakers.wav"));
    writeTone(micTone, 30, 440);
    writeTone(speakersTone, 30, 660);
    QProcess micPlayer;
    micPlayer.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("keldra_mic_feed"), micTone});
    ASSERT_TRUE(micPlayer.waitForStarted());
    QProcess speakersPlayer;
    const auto playSpeakers = [&] {
        speakersPlayer.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("keldra_speakers"), speakersTone});
        return speakersPlayer.waitForStarted();
    };
    if (speakersFirst)
        ASSERT_TRUE(playSpeakers());
    MicListener listener;
    ASSERT_TRUE(listener.hearsTheFeed());

    test::OutputCapture output;
    std::vector<QByteArray> chunks;
    AudioRecorder recorder(AudioHardware::system());
    recorder.setOnChunkReady([&](const QByteArray& wav, double, double, std::int64_t) { chunks.push_back(wav); });
    runTask(recorder.startRecording());
    const auto started = std::chrono::steady_clock::now();
    if (!speakersFirst) {
        ASSERT_TRUE(test::serveEventsUntil([&] { return recorder.duration() >= 0.5; }));
        ASSERT_TRUE(playSpeakers());
    }
    ASSERT_TRUE(test::serveEventsUntil([&] { return recorder.duration() >= seconds; }));
    const auto stopping = std::chrono::steady_clock::now();
    runTask(recorder.stop());
    micPlayer.kill();
    speakersPlayer.kill();
    micPlayer.waitForFinished();
    speakersPlayer.waitForFinished();
    const QStringList diagnostics = output.linesStartingWith(QStringLiteral("[AudioRecorder] Mixer diagnostics: "));
    heard.mixer = diagnostics.isEmpty() ? std::string() : diagnostics.front().toStdString();

    std::vector<std::int16_t> samples;
    for (const QByteArray& chunk : chunks) {
        const auto* pcm = reinterpret_cast<const std::int16_t*>(chunk.constData() + 44);
        samples.insert(samples.end(), pcm, pcm + (chunk.size() - 44) / 2);
    }
    heard.ranSeconds = std::chrono::duration<double>(stopping - started).count();
    heard.recordedSeconds = double(samples.size()) / AudioRecorder::sampleRate;
    for (const std::int64_t frame : framesWithoutTheTone(samples))
        heard.quietMixed.push_back(frame * 10);
    const std::optional<SourceActivityFrames> activity = recorder.recordingSourceActivity();
    ASSERT_TRUE(activity);
    ASSERT_GT(activity->mic.size(), 60);
    heard.missingMic = framesMissing(activity->mic);
    heard.missingSystem = framesMissing(activity->sys);
}

std::string listed(const std::vector<std::int64_t>& at)
{
    std::string text = std::to_string(at.size()) + " at";
    for (const std::int64_t ms : at)
        text += " " + std::to_string(ms);
    return text + " ms";
}

// A new stream's first latency readings lie up to a tenth of a second from where they settle; its
// times take the settled ones once the difference has lasted a second, and the mixer fills that
// step with silence (or drops its overlap). Nothing else of the microphone goes missing.
constexpr std::int64_t settled = 2000; // ms
void expectTheMicrophoneWhole(const HeardTones& heard)
{
    // Less what the server still held at the stop: about one fragment.
    EXPECT_GE(heard.recordedSeconds, heard.ranSeconds - 0.25) << heard.mixer;
    // How long the start-up step is depends on how busy the machine is; that nothing is missing
    // after it does not.
    EXPECT_TRUE(heard.missingMic.empty() || heard.missingMic.back() < settled)
        << "microphone: " << listed(heard.missingMic) << "; " << heard.mixer;
    EXPECT_TRUE(heard.quietMixed.empty() || heard.quietMixed.back() < settled)
        << "file: " << listed(heard.quietMixed) << "; " << heard.mixer;
}

// Sounds that already play when the recording starts, one into the microphone and one into the
// speakers, are in the file from its first block and each on its own source's track, but for the
// step in which a stream's start-up times settle; the file is as long as the capture ran.
TEST(AudioRecorderStartOnPulse, SoundPlayingAtTheStartIsRecordedWhole)
{
    if (!test::pulseServerRuns())
        GTEST_SKIP() << "needs the private pulseaudio of with-pulse";
    HeardTones heard;
    ASSERT_NO_FATAL_FAILURE(recordTones(true, 5, heard));
    expectTheMicrophoneWhole(heard);
    EXPECT_TRUE(heard.missingSystem.empty() || heard.missingSystem.back() < settled)
        << "system audio: " << listed(heard.missingSystem) << "; " << heard.mixer;
}

// With the speakers idle at the start, their monitor first reports a latency of most of a second,
// which settles two seconds after the first sound: from a second after that on, the system's
// audio is all on its track, none of it dropped as late.
TEST(AudioRecorderStartOnPulse, SystemAudioStartingDuringTheRecordingIsKept)
{
    if (!test::pulseServerRuns())
        GTEST_SKIP() << "needs the private pulseaudio of with-pulse";
    HeardTones heard;
    ASSERT_NO_FATAL_FAILURE(recordTones(false, 7, heard));
    expectTheMicrophoneWhole(heard);
    std::vector<std::int64_t> late;
    for (const std::int64_t ms : heard.missingSystem) {
        if (ms >= 5000)
            late.push_back(ms);
    }
    EXPECT_TRUE(late.empty()) << "system audio: " << listed(heard.missingSystem) << "; " << heard.mixer;
}

} // namespace
} // namespace keldra
