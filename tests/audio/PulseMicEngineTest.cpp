/*
 * Drives PulseMicEngine against a private PulseAudio server and checks what reaches its tap and
 * when it reports a change of its microphone. Most tests go through startWithTap, after which the
 * tap fills a MicTapLog from another thread while the test acts on the server with pactl.
 * Configuration changes are reported on the main thread, so tests that expect one serve events
 * while they wait. Since the server is shared, a test that loads a module, moves the default or
 * suspends a source undoes that before it ends.
 */
#include "audio/AudioRecorderError.h"
#include "audio/PulseMicEngine.h"
#include "PulseTestServer.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace keldra {
namespace {

using namespace test;

// These numbers mean something only to the lookup in makeEngine: 1 is a microphone the server has
// from the start, 2 one that exists only while the unplug test has its module loaded.
constexpr AudioDeviceID micDevice = 1;
constexpr AudioDeviceID pluggedDevice = 2;

// What is kept of one tap call: the peak stands for the samples, and a hostTime of 0 marks a
// buffer without a capture time.
struct TapDelivery {
    std::uint64_t hostTime;
    std::int64_t frames;
    std::uint32_t channels;
    float peak;
    bool onMainThread;
};

// Collects what the tap is handed.
struct MicTapLog {
    std::mutex lock;
    std::vector<TapDelivery> deliveries;

    // The block keeps a pointer to this log, so the engine must be stopped or its tap removed
    // before the log goes out of scope.
    MicEngine::TapBlock block()
    {
        return [this](const MicTapBuffer& buffer) {
            float peak = 0;
            // The buffer holds frames times channels values: 480 stereo frames are 960 samples to
            // scan.
            for (std::int64_t i = 0; i < buffer.frameLength * buffer.channelCount; ++i)
                peak = std::max(peak, std::fabs(buffer.samples[i]));
            // Taken only after the scan, so a test reading the log holds up the tap for no longer
            // than a copy.
            std::lock_guard guard(lock);
            deliveries.push_back({buffer.hostTime, buffer.frameLength, buffer.channelCount, peak,
                                  QThread::currentThread() == qApp->thread()});
        };
    }
    std::vector<TapDelivery> taken()
    {
        std::lock_guard guard(lock);
        return deliveries;
    }
};

// Must be the clock the engine stamps its buffers with, since the speech test compares the two
// directly.
std::uint64_t steadyNanoseconds()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

// The server's index of the named source, from pactl's short listing.
QString sourceIndex(const QString& name)
{
    // Fields are separated by tabs, index first and name second. The size check passes over the
    // empty piece after the last newline, and an unknown name gives an empty string.
    for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() > 1 && fields[1] == name)
            return fields[0];
    }
    return {};
}

// (index, source index) of every client's record stream (the remapped microphone has one of its
// own, without a client).
std::vector<std::pair<QString, QString>> sourceOutputs()
{
    std::vector<std::pair<QString, QString>> outputs;
    for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}).split(u'\n')) {
        // The third field is the client, with "-" for none: "7, 1, -" is dropped, while "8, 1, 12"
        // becomes (8, 1).
        const QStringList fields = line.split(u'\t');
        if (fields.size() > 2 && fields[2] != u'-')
            outputs.emplace_back(fields[0], fields[1]);
    }
    return outputs;
}

class PulseMicEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pulseServerRuns())
            GTEST_SKIP() << "needs the private pulseaudio of with-pulse";
    }

    static std::unique_ptr<PulseMicEngine> makeEngine()
    {
        // Stands in for the hardware's lookup from id to source name; any other id is unknown and
        // gives nullopt.
        return std::make_unique<PulseMicEngine>([](AudioDeviceID device) -> std::optional<QString> {
            if (device == micDevice)
                return QStringLiteral("keldra_mic");
            if (device == pluggedDevice)
                return QStringLiteral("keldra_plugged_mic");
            return std::nullopt;
        });
    }

    static void startWithTap(PulseMicEngine& engine, AudioDeviceID device, MicTapLog& log)
    {
        // The order matters: the format is that of the bound device, and the tap is installed with
        // it before buffers start to flow. Without a format the helper returns early and the
        // engine is not started.
        engine.setInputDevice(device);
        const std::optional<InputFormat> format = engine.inputFormat();
        ASSERT_TRUE(format);
        engine.installTap(1024, *format, log.block());
        engine.start();
    }
};

TEST_F(PulseMicEngineTest, HandsSpeechToTheTapWithRisingCaptureTimes)
{
    auto engine = makeEngine();
    MicTapLog log;
    // Read before the start, as after is read once stop has returned, so the two enclose the whole
    // capture.
    const std::uint64_t before = steadyNanoseconds();
    startWithTap(*engine, micDevice, log);
    EXPECT_TRUE(engine->isRunning());
    speakInto(QStringLiteral("keldra_mic_feed"), QStringLiteral("The microphone hears this sentence."));
    engine->stop();
    const std::uint64_t after = steadyNanoseconds();
    EXPECT_FALSE(engine->isRunning());

    const std::vector<TapDelivery> deliveries = log.taken();
    ASSERT_GT(deliveries.size(), 10u);
    float loudest = 0;
    std::uint64_t previous = 0;
    std::size_t timed = 0;
    for (const TapDelivery& delivery : deliveries) {
        EXPECT_FALSE(delivery.onMainThread);
        EXPECT_EQ(delivery.channels, engine->inputFormat()->channelCount);
        loudest = std::max(loudest, delivery.peak);
        // An untimed buffer is left out of the time checks, where its 0 would break the rising
        // order.
        if (delivery.hostTime == 0)
            continue;
        ++timed;
        // Captured at most the clamped two seconds of latency before the stream began.
        EXPECT_GE(delivery.hostTime + 2'000'000'000ull, before);
        EXPECT_LE(delivery.hostTime, after);
        EXPECT_GT(delivery.hostTime, previous);
        previous = delivery.hostTime;
    }
    // Without this the time checks above would also pass if no buffer had carried a time.
    EXPECT_GT(timed, deliveries.size() / 2);
    EXPECT_GT(loudest, 0.01f);
}

TEST_F(PulseMicEngineTest, RefusesADeviceThatDoesNotExist)
{
    auto engine = makeEngine();
    // Unknown to the hardware, and known but absent from the server.
    for (AudioDeviceID device : {AudioDeviceID(99), pluggedDevice}) {
        // Caught by hand because the error's code matters as well as its type: both kinds of
        // missing device must give 4.
        try {
            engine->setInputDevice(device);
            ADD_FAILURE() << "device " << device << " was accepted";
        } catch (const AudioRecorderError& error) {
            EXPECT_EQ(error.code(), 4);
        }
    }
}

TEST_F(PulseMicEngineTest, StaysOnItsMicrophoneWhenTheDefaultChanges)
{
    bool loaded = false;
    // pactl prints the index of the new module, which is kept without its newline for the unload
    // at the end.
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=keldra_other")}, &loaded).trimmed();
    ASSERT_TRUE(loaded);
    auto engine = makeEngine();
    MicTapLog log;
    startWithTap(*engine, micDevice, log);

    pactl({QStringLiteral("set-default-source"), QStringLiteral("keldra_other.monitor")});
    const auto outputs = sourceOutputs();
    // Streams without a client are filtered out, so the one left is the engine's.
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].second, sourceIndex(QStringLiteral("keldra_mic")));
    // Starts as true, so that the expectation holds only if pactl reported the refused move.
    bool moved = true;
    pactl({QStringLiteral("move-source-output"), outputs[0].first, QStringLiteral("keldra_other.monitor")}, &moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(sourceOutputs()[0].second, sourceIndex(QStringLiteral("keldra_mic")));

    engine->stop();
    // The default goes back before the module is unloaded, so that it does not rest on a source
    // that disappears.
    pactl({QStringLiteral("set-default-source"), QStringLiteral("keldra_mic")});
    pactl({QStringLiteral("unload-module"), module});
}

TEST_F(PulseMicEngineTest, TellsTheMainThreadWhenItsMicrophoneIsUnplugged)
{
    const QStringList plugMicrophone = {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                        QStringLiteral("source_name=keldra_plugged_mic"),
                                        QStringLiteral("master=keldra_mic_feed.monitor")};
    bool loaded = false;
    const QString module = pactl(plugMicrophone, &loaded).trimmed();
    ASSERT_TRUE(loaded);
    auto engine = makeEngine();
    int changes = 0;
    bool onMainThread = false;
    engine->setOnConfigurationChange([&] {
        ++changes;
        onMainThread = QThread::currentThread() == qApp->thread();
    });
    MicTapLog log;
    startWithTap(*engine, pluggedDevice, log);
    // Delivers whatever the start may have queued for the main thread; a plain start must not
    // count as a change.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);

    pactl({QStringLiteral("unload-module"), module});
    // The report arrives through the main thread's event loop, so waiting without serving events
    // would never see it.
    EXPECT_TRUE(serveEventsUntil([&] { return changes > 0; }));
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(engine->isRunning());

    // Plugged back in, the next start opens a new stream in place of the one the server ended.
    const QString again = pactl(plugMicrophone).trimmed();
    // Neither the device nor the tap is set again: both outlast the loss of the stream.
    engine->start();
    EXPECT_TRUE(engine->isRunning());
    engine->stop();
    pactl({QStringLiteral("unload-module"), again});
}

TEST_F(PulseMicEngineTest, TellsTheMainThreadWhenItsMicrophoneIsSuspended)
{
    auto engine = makeEngine();
    int changes = 0;
    engine->setOnConfigurationChange([&] { ++changes; });
    MicTapLog log;
    startWithTap(*engine, micDevice, log);
    // A paused capture lets the source idle: that is no change.
    engine->pause();
    // 1 suspends the source and 0 resumes it. The same pair that must go unnoticed here counts
    // once capture runs again.
    pactl({QStringLiteral("suspend-source"), QStringLiteral("keldra_mic"), QStringLiteral("1")});
    pactl({QStringLiteral("suspend-source"), QStringLiteral("keldra_mic"), QStringLiteral("0")});
    engine->start();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);

    pactl({QStringLiteral("suspend-source"), QStringLiteral("keldra_mic"), QStringLiteral("1")});
    EXPECT_TRUE(serveEventsUntil([&] { return changes > 0; }));
    pactl({QStringLiteral("suspend-source"), QStringLiteral("keldra_mic"), QStringLiteral("0")});
    engine->stop();
    // Checked after the source was resumed and the engine stopped: the suspension counts once, and
    // neither of those adds to it.
    EXPECT_EQ(changes, 1);
}

// Each way of letting go of the tap returns only when no tap call runs, and none follows.
TEST_F(PulseMicEngineTest, NoTapCallRunsAfterStopOrRemoveTap)
{
    const std::vector<std::pair<const char*, void (*)(MicEngine&)>> releases = {
        {"stop", [](MicEngine& engine) { engine.stop(); }},
        {"removeTap", [](MicEngine& engine) { engine.removeTap(); }},
    };
    for (const auto& [name, release] : releases) {
        SCOPED_TRACE(name);
        auto engine = makeEngine();
        std::atomic<int> calls{0};
        std::atomic<bool> inTap{false};
        engine->setInputDevice(micDevice);
        engine->installTap(256, *engine->inputFormat(), [&](const MicTapBuffer&) {
            inTap = true;
            // A slow consumer, so that a release is likely to meet a running call.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++calls;
            inTap = false;
        });
        engine->start();
        // Waits for a few calls, so that the release meets a tap in full flow and not one about to
        // begin.
        EXPECT_TRUE(serveEventsUntil([&] { return calls > 3; }));
        release(*engine);
        EXPECT_FALSE(inTap);
        // Taken right after the release. The 200 ms that follow have room for up to 40 calls of 5
        // ms, so a tap still running would show.
        const int callsAtRelease = calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(calls, callsAtRelease);
        // A second stop in the first round, which must do no harm, and the one that ends the
        // capture after removeTap.
        engine->stop();
    }
}

TEST_F(PulseMicEngineTest, StartAfterPauseResumesTheSameStream)
{
    auto engine = makeEngine();
    MicTapLog log;
    startWithTap(*engine, micDevice, log);
    // Audio must have arrived before the pause, so that there is a running stream to resume.
    EXPECT_TRUE(serveEventsUntil([&] { return !log.taken().empty(); }));
    engine->pause();
    EXPECT_FALSE(engine->isRunning());
    // The log keeps its earlier entries, so only growth beyond this count shows that audio flows
    // again after the restart.
    const std::size_t paused = log.taken().size();
    engine->start();
    EXPECT_TRUE(engine->isRunning());
    EXPECT_TRUE(serveEventsUntil([&] { return log.taken().size() > paused; }));
    engine->stop();
}

} // namespace
} // namespace keldra
