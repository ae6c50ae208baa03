/*
 * Checks PulseAudioHardware, its watchers and its route monitor against a live private PulseAudio
 * server. Most tests cause a change through PulseModules, which has a connection of its own, and
 * then poll with waitUntil until a callback or a reading of hardware_ shows the effect. Because
 * the tests share one server, the fixture's modules put the default sink back and unload what they
 * loaded when a test ends. The fixture skips its tests when KELDRA_TEST_PULSE is empty, while the
 * two plain tests at the end run without that server.
 */
#include "audio/AudioDevice.h"
#include "audio/CoreAudioUtils.h"
#include "audio/PulseAudioHardware.h"
#include "audio/PulseRouteMonitor.h"
#include "audio/SystemAudioCapturer.h"
#include "platform/PulseConnection.h"
#include "platform/PulseServer.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <pulse/introspect.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace keldra {
namespace {

using test::waitUntil;

// Loads and unloads modules of the private server from the test itself, so that several
// requests reach the server together.
class PulseModules {
public:
    PulseModules() : connection_(PulseConnection::connect(QStringLiteral("keldra-test"))) {}

    // The default sink goes back first, so that the default is not one of the sinks about to
    // vanish and the next test again finds keldra_speakers.
    ~PulseModules()
    {
        // Called before the lock below, because setDefaultSink takes a Lock on the same connection
        // itself.
        setDefaultSink(QStringLiteral("keldra_speakers"));
        PulseConnection::Lock lock(*connection_);
        for (std::uint32_t module : loaded_)
            connection_->wait(pa_context_unload_module(connection_->context(), module, &PulseConnection::operationDone,
                                                       connection_.get()));
    }

    // Sends every load before waiting for any.
    void load(const QStringList& nullSinks)
    {
        // The result of one request. A libpulse callback gets a single userdata pointer, so the
        // connection to signal travels with the index. The index starts as PA_INVALID_INDEX, the
        // value libpulse also reports for a failed load, so one check covers a refused load and a
        // missing answer.
        struct Load {
            PulseConnection* connection;
            std::uint32_t index = PA_INVALID_INDEX;
        };
        // Sized before the first request: the callbacks keep pointers to these elements, so the
        // vector must not grow or move until every answer is in.
        std::vector<Load> loads(nullSinks.size(), Load{connection_.get()});
        std::vector<pa_operation*> operations;
        PulseConnection::Lock lock(*connection_);
        for (qsizetype i = 0; i < nullSinks.size(); ++i) {
            const QByteArray arguments = nullSinks[i].toUtf8();
            // The argument bytes live for one pass of the loop only, which is enough because
            // libpulse writes them into the request before it returns.
            operations.push_back(pa_context_load_module(
                connection_->context(), "module-null-sink", arguments.constData(),
                [](pa_context*, std::uint32_t index, void* userdata) {
                    auto* load = static_cast<Load*>(userdata);
                    load->index = index;
                    load->connection->signal();
                },
                &loads[std::size_t(i)]));
        }
        // Any ASSERT in this helper leaves load() alone, not the test that called it.
        for (pa_operation* operation : operations)
            ASSERT_TRUE(connection_->wait(operation));
        for (const Load& load : loads) {
            ASSERT_NE(load.index, PA_INVALID_INDEX);
            loaded_.push_back(load.index);
        }
    }

    // Unloads the most recently loaded module, so at least one must be loaded. The index is
    // dropped only once the request has completed; after a failed wait it stays in the list for
    // the destructor.
    void unloadLast()
    {
        PulseConnection::Lock lock(*connection_);
        ASSERT_TRUE(connection_->wait(pa_context_unload_module(connection_->context(), loaded_.back(),
                                                               &PulseConnection::operationDone, connection_.get())));
        loaded_.pop_back();
    }

    // The outcome of the request is not checked here. Tests find out through their own wait for
    // the effect of the new default.
    void setDefaultSink(const QString& name)
    {
        PulseConnection::Lock lock(*connection_);
        connection_->wait(pa_context_set_default_sink(connection_->context(), name.toUtf8().constData(),
                                                      &PulseConnection::operationDone, connection_.get()));
    }

private:
    std::unique_ptr<PulseConnection> connection_;
    // Module indexes in load order: unloadLast takes from the back, and the destructor unloads
    // whatever is left.
    std::vector<std::uint32_t> loaded_;
};

// modules_ is optional so that a skipped test opens no second connection. It is declared after
// hardware_ and so destroyed first, which means the modules are unloaded while hardware_ still
// exists.
class PulseAudioHardwareTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("KELDRA_TEST_PULSE"))
            GTEST_SKIP() << "needs the private PulseAudio server of with-pulse";
        modules_.emplace();
    }

    // Gives nullopt when no device has this name, which tests also use to see that a device has
    // gone.
    std::optional<AudioDeviceID> idOf(const QString& uid) { return CoreAudioUtils::deviceID(hardware_, uid); }

    PulseAudioHardware hardware_;
    std::optional<PulseModules> modules_;
};

// The reasons handed over by a route monitor, as they came.
struct HandOvers {
    // Guards lists and onMainThread, since add runs on the monitor's thread while the test polls
    // from the main one.
    std::mutex mutex;
    std::vector<QStringList> lists;
    // Stays true once a single hand-over came on the main thread, however many others did not.
    bool onMainThread = false;

    void add(QStringList reasons)
    {
        std::lock_guard lock(mutex);
        lists.push_back(std::move(reasons));
        onMainThread = onMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    // Returns a copy, so the caller can count and compare while further hand-overs arrive.
    std::vector<QStringList> taken()
    {
        std::lock_guard lock(mutex);
        return lists;
    }
};

TEST_F(PulseAudioHardwareTest, ReadsTheServersDevicesAndDefaults)
{
    const auto devices = hardware_.captureDevices();
    const AudioDevice microphone{QStringLiteral("keldra_mic"), QStringLiteral("Microphone"), QStringLiteral("macAudio"),
                                 QStringLiteral("keldra_mic")};
    EXPECT_EQ(devices, std::vector<AudioDevice>{microphone}) << "monitors of sinks are no microphones";
    EXPECT_EQ(AudioDevice::defaultInput(AudioDevice::inputDevices(hardware_), hardware_), microphone);

    const auto input = hardware_.defaultInputDevice();
    const auto output = hardware_.defaultOutputDevice();
    ASSERT_TRUE(input && output);
    EXPECT_EQ(idOf(QStringLiteral("keldra_mic")), input);
    EXPECT_EQ(idOf(QStringLiteral("keldra_speakers")), output);
    // The server numbers sources and sinks separately, so both can have an index 0. The ids have
    // to keep the two kinds apart.
    EXPECT_NE(*input, *output) << "sources and sinks share no numbers";
    const auto ids = hardware_.allDeviceIDs();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), AudioDeviceID(0)), 0);

    EXPECT_EQ(hardware_.deviceName(*output), QStringLiteral("Speakers"));
    EXPECT_EQ(hardware_.transportType(*input), AudioTransport::virtual_);
    EXPECT_EQ(hardware_.transportType(*output), AudioTransport::virtual_);
    EXPECT_FALSE(hardware_.isHeadphones(*output));
    const StreamDescription sixteenBitStereo{44100, 2, 16, false, false};
    EXPECT_EQ(hardware_.streamFormat(*input, AudioScope::input), sixteenBitStereo);
    EXPECT_EQ(hardware_.streamFormat(*output, AudioScope::output), sixteenBitStereo);
    // A source has no output side, so asking for one gives no format instead of the input's.
    EXPECT_EQ(hardware_.streamFormat(*input, AudioScope::output), std::nullopt);
    EXPECT_EQ(hardware_.nominalSampleRate(*output), 44100.0);
    EXPECT_TRUE(hardware_.systemAudioAvailable());
    // A well-formed sink id whose index no sink of this small server has.
    EXPECT_EQ(hardware_.deviceUID(PulseAudioHardware::sinkID(0x3FFF'0000)), std::nullopt);
}

TEST_F(PulseAudioHardwareTest, MicEngineBindsSourcesOnly)
{
    auto engine = hardware_.makeMicEngine();
    engine->setInputDevice(*hardware_.defaultInputDevice());
    // The format is known as soon as the device is bound, before a tap is installed or the engine
    // started.
    EXPECT_EQ(engine->inputFormat(), (InputFormat{44100, 2}));
    EXPECT_ANY_THROW(engine->setInputDevice(*hardware_.defaultOutputDevice())) << "a sink is no microphone";
    EXPECT_TRUE(hardware_.makeSystemAudioCapturer());
}

TEST_F(PulseAudioHardwareTest, ListsStreamsByTheirProcessBinary)
{
    QProcess player;
    // Endless input keeps pacat playing silence until it is killed, so its stream cannot end
    // before it is looked up.
    player.setStandardInputFile(QStringLiteral("/dev/zero"));
    player.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("-d"), QStringLiteral("keldra_speakers")});
    ASSERT_TRUE(player.waitForStarted());
    // A started process has not yet connected to the server, so its stream shows up only some time
    // later.
    EXPECT_TRUE(waitUntil([&] { return hardware_.processes().playing.contains(QStringLiteral("pacat")); }));
    // The remapped microphone records its master through a stream no process owns.
    EXPECT_EQ(hardware_.processes().capturing, QStringList{QStringLiteral("pid?")});
    player.kill();
    player.waitForFinished();
}

TEST_F(PulseAudioHardwareTest, OutputRouteWatcherFollowsTheDefaultSinkAndItsRate)
{
    // The callback shares ownership of the counter, so the count stays valid whether the watcher
    // or this variable goes first.
    auto calls = std::make_shared<int>(0);
    auto watcher = hardware_.watchOutputRoute([calls] { ++*calls; });
    modules_->load({QStringLiteral("sink_name=keldra_h1_out"), QStringLiteral("sink_name=keldra_h1_fast rate=48000")});

    // The server's events reach the main thread in order, so the loads were heard before.
    modules_->setDefaultSink(QStringLiteral("keldra_h1_out"));
    ASSERT_TRUE(waitUntil([&] { return *calls >= 1; }));
    EXPECT_EQ(*calls, 1) << "sinks that are not the default change no route";
    // This sink brings a new name and a rate of its own, yet the total must be 2: one call for the
    // switch and none extra for the rate.
    modules_->setDefaultSink(QStringLiteral("keldra_h1_fast"));
    ASSERT_TRUE(waitUntil([&] { return *calls >= 2; }));
    EXPECT_EQ(*calls, 2);
    EXPECT_EQ(hardware_.nominalSampleRate(*hardware_.defaultOutputDevice()), 48000.0);

    // A watcher gone hears nothing more, while a live one still does.
    watcher.reset();
    auto witnessCalls = std::make_shared<int>(0);
    auto witness = hardware_.watchOutputRoute([witnessCalls] { ++*witnessCalls; });
    modules_->setDefaultSink(QStringLiteral("keldra_speakers"));
    // The witness is registered after the reset and hears this switch. Once it has, a call still
    // reaching the old watcher would have raised calls to 3.
    ASSERT_TRUE(waitUntil([&] { return *witnessCalls == 1; }));
    EXPECT_EQ(*calls, 2);
}

TEST_F(PulseAudioHardwareTest, InputFormatWatcherHearsTheDeviceComeBackAtAnotherRate)
{
    // The monitor source of a null sink serves as an input device whose rate the test can choose.
    modules_->load({QStringLiteral("sink_name=keldra_h1_probe rate=44100")});
    const auto probe = idOf(QStringLiteral("keldra_h1_probe.monitor"));
    ASSERT_TRUE(probe);
    int calls = 0;
    auto watcher = hardware_.watchInputFormat(*probe, [&] { ++calls; });

    modules_->load({QStringLiteral("sink_name=keldra_h1_other rate=48000")});
    // Unloads in reverse order: first keldra_h1_other, then the watched keldra_h1_probe.
    modules_->unloadLast();
    modules_->unloadLast();
    // The server unloads after it answers: a name still held would be taken with a suffix.
    ASSERT_TRUE(waitUntil([&] { return !idOf(QStringLiteral("keldra_h1_probe.monitor")); }));
    // The reloaded source gets a new server index under its old name, so the call expected below
    // needs a watch that outlives the index it began with.
    modules_->load({QStringLiteral("sink_name=keldra_h1_probe rate=48000")});
    ASSERT_TRUE(waitUntil([&] { return calls >= 1; }));
    EXPECT_EQ(calls, 1) << "another device coming and going, or this one leaving, changes no format";
}

TEST_F(PulseAudioHardwareTest, RouteMonitorCoalescesABurstIntoOneHandOver)
{
    HandOvers handOvers;
    auto monitor = hardware_.makeRouteMonitor([&](QStringList reasons) { handOvers.add(std::move(reasons)); });
    monitor->start();
    modules_->load({QStringLiteral("sink_name=keldra_h1_a"), QStringLiteral("sink_name=keldra_h1_b")});
    // The first hand-over must be in before the default changes, or both reasons could land in one
    // list. The two loads add two sinks and two monitor sources, four devices in all, and still
    // give the single list {"devices"}.
    ASSERT_TRUE(waitUntil([&] { return handOvers.taken().size() == 1; }));
    modules_->setDefaultSink(QStringLiteral("keldra_h1_a"));
    ASSERT_TRUE(waitUntil([&] { return handOvers.taken().size() >= 2; }));
    // Stopped before the results are read, so that no hand-over changes them any more;
    // onMainThread is read without the mutex.
    monitor->stop();

    const std::vector<QStringList> expected{{QStringLiteral("devices")}, {QStringLiteral("defaultOutputDevice")}};
    EXPECT_EQ(handOvers.taken(), expected);
    EXPECT_FALSE(handOvers.onMainThread);
}

TEST_F(PulseAudioHardwareTest, StoppedRouteMonitorSaysNothing)
{
    // Both logs are declared ahead of the monitors whose callbacks refer to them, so they are
    // destroyed after them.
    HandOvers stopped;
    HandOvers running;
    auto stoppedMonitor = hardware_.makeRouteMonitor([&](QStringList reasons) { stopped.add(std::move(reasons)); });
    auto runningMonitor = hardware_.makeRouteMonitor([&](QStringList reasons) { running.add(std::move(reasons)); });
    stoppedMonitor->start();
    runningMonitor->start();
    modules_->load({QStringLiteral("sink_name=keldra_h1_c")});
    // Listeners hear an event in the order they were added: once this watcher heard the new
    // default, the stopped monitor's thread has it queued ahead of the stop.
    int heard = 0;
    auto witness = hardware_.watchOutputRoute([&] { ++heard; });
    modules_->setDefaultSink(QStringLiteral("keldra_h1_c"));
    ASSERT_TRUE(waitUntil([&] { return heard == 1; }));
    stoppedMonitor->stop();

    // Searches every list, because loading the sink can bring a hand-over of its own before the
    // one for the default. The copy is kept in a local so that begin and end belong to the same
    // vector.
    const auto heardDefault = [&] {
        const auto lists = running.taken();
        return std::any_of(lists.begin(), lists.end(),
                           [](const QStringList& reasons) { return reasons.contains(QStringLiteral("defaultOutputDevice")); });
    };
    ASSERT_TRUE(waitUntil(heardDefault));
    // A window opened after that one closes after the stopped monitor's would have.
    const std::size_t handedOver = running.taken().size();
    modules_->setDefaultSink(QStringLiteral("keldra_speakers"));
    ASSERT_TRUE(waitUntil([&] { return running.taken().size() > handedOver; }));
    EXPECT_TRUE(stopped.taken().empty());
}

TEST(PulseRouteMonitorReasons, NameWhatChangedInTheDefaultDevicesRoute)
{
    // Every case is compared with a route of 44100 Hz, two channels, 16-bit samples and the
    // speaker port. The first is identical and gives no reason, the next four differ in one
    // property each, and the last differs in all four, which also fixes the order of the reasons.
    const PulseSampleSpec cd{44100, 2, PA_SAMPLE_S16LE};
    const QString speakers = QStringLiteral("analog-output-speaker");
    const struct {
        PulseRouteMonitor::Route after;
        QStringList reasons;
    } cases[] = {
        {{cd, speakers}, {}},
        {{{48000, 2, PA_SAMPLE_S16LE}, speakers}, {QStringLiteral("outputSampleRate")}},
        {{{44100, 2, PA_SAMPLE_FLOAT32LE}, speakers}, {QStringLiteral("outputFormat")}},
        {{{44100, 1, PA_SAMPLE_S16LE}, speakers}, {QStringLiteral("outputChannels")}},
        {{cd, QStringLiteral("analog-output-headphones")}, {QStringLiteral("outputDataSource")}},
        {{{48000, 1, PA_SAMPLE_FLOAT32LE}, QString()},
         {QStringLiteral("outputSampleRate"), QStringLiteral("outputFormat"), QStringLiteral("outputChannels"),
          QStringLiteral("outputDataSource")}},
    };
    // The first argument is the prefix of each reason: "output" gives "outputSampleRate" for a
    // changed rate.
    for (const auto& c : cases)
        EXPECT_EQ(PulseRouteMonitor::routeReasons(QStringLiteral("output"), {cd, speakers}, c.after), c.reasons);
}

TEST(PulseAudioHardwareWithoutServer, GivesFallbacks)
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    // Set before the hardware object exists, so that whenever it connects it finds this address.
    qputenv("PULSE_SERVER", "unix:/nonexistent/keldra-no-server");
    PulseAudioHardware hardware;
    EXPECT_TRUE(hardware.captureDevices().empty());
    EXPECT_EQ(AudioDevice::defaultInput(AudioDevice::inputDevices(hardware), hardware), std::nullopt);
    EXPECT_EQ(hardware.defaultInputDevice(), std::nullopt);
    EXPECT_EQ(hardware.defaultOutputDevice(), std::nullopt);
    EXPECT_TRUE(hardware.allDeviceIDs().empty());
    EXPECT_EQ(hardware.deviceUID(PulseAudioHardware::sourceID(0)), std::nullopt);
    EXPECT_EQ(hardware.streamFormat(PulseAudioHardware::sinkID(0), AudioScope::output), std::nullopt);
    EXPECT_TRUE(hardware.processes().playing.isEmpty());
    EXPECT_FALSE(hardware.systemAudioAvailable());
    // Watching still returns a usable handle without a server, so callers need no special case.
    EXPECT_TRUE(hardware.watchOutputRoute([] {}));
    EXPECT_TRUE(hardware.watchInputFormat(PulseAudioHardware::sourceID(0), [] {}));
    auto monitor = hardware.makeRouteMonitor([](QStringList) {});
    // Nothing is expected of the monitor here except that start and stop return without throwing.
    monitor->start();
    monitor->stop();
    // The variable belongs to the whole process, so later tests need it back. qgetenv gives a null
    // array for an unset variable and an empty one for an empty value, and the two are restored
    // differently.
    if (server.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", server);
}

} // namespace
} // namespace keldra
