/*
 * Drives a recorder on fake audio devices and checks the events it logs when system audio falls
 * silent, the output route changes or a source goes quiet. Each test starts the rig, changes
 * something on the fake side, then looks events up by their exact message text and compares their
 * fields. Silence, minute reports and quiet sources are timed by the rig's clock, which feed and
 * tick move forward. The rebuild after a route change comes by itself a little later, so those
 * tests wait for it with waitUntil instead.
 */
#include "RecorderRig.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

namespace keldra::test {
namespace {

using Level = RemoteLog::Level;

// These must equal the logged messages letter for letter. A mismatch makes the lookups come back
// empty, and a test expecting no such event would then pass without checking anything.
const QString tapRebuilt = QStringLiteral("System audio tap rebuilt");
const QString wentSilent = QStringLiteral("System audio went silent mid-recording");
const QString tapReport = QStringLiteral("System audio tap report");

// The two sources use different scales: system audio is a 16-bit sample, the microphone a float
// with full scale at 1. So 8000 is about 0.24 of full scale, close to the microphone's 0.3.
constexpr std::int16_t systemSound = 8000;
constexpr float micSound = 0.3f;

// Only differences between two results matter here, as the clock's epoch has no meaning for the
// tests.
double secondsOf(const TestClock& clock)
{
    return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
}

class AudioRecorderRoutesTest : public ::testing::Test {
protected:
    RecorderRig rig;
    // Bound from rig, so it must stay declared after it: members are initialised in order of
    // declaration.
    AudioRecorder& recorder = *rig.recorder;

    // Waits for the delayed rebuild after an output-route change.
    RecorderEventLog::Entry awaitRouteRebuild()
    {
        // Counts successes and failures together, so the wait ends on either outcome and the
        // caller tells them apart by the message.
        const auto count = [&] {
            return rig.events->named(tapRebuilt).size()
                + rig.events->named(QStringLiteral("System audio tap rebuild failed")).size();
        };
        // Taken on entry, so call this after firing the watcher but before the delayed rebuild has
        // run; a rebuild already logged would be counted as old and the wait would time out.
        const std::size_t before = count();
        EXPECT_TRUE(waitUntil([&] { return count() > before; }));
        rig.settle();
        // This is the last event of any name, which is why callers check its message as well as
        // its fields.
        return rig.events->entries.back();
    }
};

// One silence: one dropout event with its raw clip, one report, and rebuilds spaced 30, 60 and
// 120 seconds apart while it lasts.
TEST_F(AudioRecorderRoutesTest, SystemSilenceRebuildsTheTapWithBackOff)
{
    rig.start();
    rig.capturer().rawClipSaves = true;
    rig.feed(2.0, micSound, systemSound);
    EXPECT_TRUE(rig.events->named(wentSilent).empty());
    std::vector<double> rebuiltAt;
    // Small blocks pin the rebuild time to 0.2 s, and the limit of 100 blocks gives up after 20 s
    // of silence.
    for (int block = 0; block < 100 && rebuiltAt.empty(); ++block) {
        rig.feed(0.2, micSound, 0);
        if (!rig.events->named(tapRebuilt).empty())
            rebuiltAt.push_back(secondsOf(rig.clock));
    }
    ASSERT_EQ(rebuiltAt.size(), 1u);

    const auto dropouts = rig.events->named(wentSilent);
    ASSERT_EQ(dropouts.size(), 1u);
    EXPECT_EQ(dropouts.front().level, Level::warning);
    // completeBaseName drops only the last suffix, so "a.wav" gives "a.tap-1.caf". The event
    // carries the bare file name, while the capturer is given the full path beside the recording.
    const QFileInfo recording(*recorder.audioFileURL());
    const QString clip = recording.completeBaseName() + QStringLiteral(".tap-1.caf");
    EXPECT_EQ(dropouts.front().fields.value(QStringLiteral("rawClip")), clip);
    EXPECT_EQ(rig.capturer().savedClips, QStringList{recording.dir().filePath(clip)});
    EXPECT_EQ(dropouts.front().fields.value(QStringLiteral("output")), QStringLiteral("Speakers"));
    const auto reports = rig.events->named(tapReport);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().fields.value(QStringLiteral("reason")), QStringLiteral("went silent"));
    ASSERT_EQ(rig.events->named(tapRebuilt).size(), 1u);
    EXPECT_EQ(rig.events->named(tapRebuilt).front().fields.value(QStringLiteral("reason")),
              QStringLiteral("silent after sound"));
    EXPECT_TRUE(rig.capturer().running);

    // The silence goes on (nothing more arrives): rebuilds back off.
    while (rebuiltAt.size() < 4 && secondsOf(rig.clock) - rebuiltAt.front() < 400) {
        const std::size_t before = rig.events->named(tapRebuilt).size();
        rig.tick(0.2);
        if (rig.events->named(tapRebuilt).size() > before)
            rebuiltAt.push_back(secondsOf(rig.clock));
    }
    ASSERT_EQ(rebuiltAt.size(), 4u);
    EXPECT_NEAR(rebuiltAt[1] - rebuiltAt[0], 30.0, 1e-6);
    EXPECT_NEAR(rebuiltAt[2] - rebuiltAt[1], 60.0, 1e-6);
    EXPECT_NEAR(rebuiltAt[3] - rebuiltAt[2], 120.0, 1e-6);
    EXPECT_EQ(rig.events->named(wentSilent).size(), 1u);
    // One report came with the dropout. The run lasts 2 s of sound, up to 20 s until the first
    // rebuild and 210 s after it, at most 232 s, which holds three whole minutes but not a fourth.
    EXPECT_EQ(rig.events->named(tapReport).size(), std::size_t(1 + 3)); // and one a minute
}

TEST_F(AudioRecorderRoutesTest, AtMostThreeRawClipsPerRecording)
{
    rig.start();
    rig.capturer().rawClipSaves = true;
    // The second of sound ends the previous silence, so each round counts as a new dropout;
    // without it the four rounds would be one long silence.
    for (int episode = 0; episode < 4; ++episode) {
        rig.feed(1.0, micSound, systemSound);
        rig.feed(16.0, micSound, 0);
    }
    const auto dropouts = rig.events->named(wentSilent);
    ASSERT_EQ(dropouts.size(), 4u);
    for (int episode = 0; episode < 3; ++episode) {
        EXPECT_TRUE(dropouts[episode].fields.value(QStringLiteral("rawClip"))
                        .endsWith(QStringLiteral(".tap-%1.caf").arg(episode + 1)));
    }
    // The fourth dropout is still logged, but the field is left out rather than set to an empty
    // text.
    EXPECT_FALSE(dropouts[3].fields.contains(QStringLiteral("rawClip")));
    EXPECT_EQ(rig.capturer().savedClips.size(), 3);
}

TEST_F(AudioRecorderRoutesTest, SystemAudioSilentFromTheStartIsNotADropout)
{
    rig.start();
    // Nothing was ever heard from the system, so there is no sound to have dropped out, however
    // long the silence.
    rig.feed(20.0, micSound, 0);
    EXPECT_TRUE(rig.events->named(wentSilent).empty());
    EXPECT_TRUE(rig.events->named(tapRebuilt).empty());
}

TEST_F(AudioRecorderRoutesTest, OutputRouteChangesRebuildTheTapOnceAfterTheLast)
{
    rig.start();
    FakeDevice& phones = rig.hardware.addSpeakers(10, QStringLiteral("phones"), QStringLiteral("Headphones"),
                                                  AudioTransport::usb);
    phones.isHeadphones = true;
    // The new default has to be in place before the watcher fires, because fire carries no device
    // and the recorder looks up the output itself.
    rig.hardware.defaultOutput = 10;
    ASSERT_EQ(rig.hardware.outputWatchers.size(), 1u);
    rig.hardware.outputWatchers.back()->fire();
    // The condition never holds, so this simply lasts its full 200 ms. The second change then
    // falls within the delay of the first and must put the rebuild off, not add another.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    rig.hardware.outputWatchers.back()->fire();

    const auto rebuilt = awaitRouteRebuild();
    // Leaves time for a second rebuild to show up, so that the count of one below means something.
    waitUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(rig.events->named(tapRebuilt).size(), 1u);
    EXPECT_EQ(rebuilt.message, tapRebuilt);
    EXPECT_EQ(rebuilt.level, Level::info);
    // The headphones are connected by USB, yet the transport reads "headphones": the isHeadphones
    // flag wins over the connection type. Only these fields are compared, so the event may carry
    // others.
    const QMap<QString, QString> expected{
        {QStringLiteral("reason"), QStringLiteral("output route changed")},
        {QStringLiteral("fromOutput"), QStringLiteral("Speakers")},
        {QStringLiteral("fromTransport"), QStringLiteral("built-in")},
        {QStringLiteral("toOutput"), QStringLiteral("Headphones")},
        {QStringLiteral("toTransport"), QStringLiteral("headphones")},
        {QStringLiteral("output"), QStringLiteral("Headphones")},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(rebuilt.fields.value(it.key()), it.value()) << it.key().toStdString();
    // One start for the recording and one for the rebuild.
    EXPECT_EQ(rig.capturer().starts, 2);
    EXPECT_TRUE(rig.capturer().running);
}

TEST_F(AudioRecorderRoutesTest, RouteRebuildWithoutOutputOrWhenTheCapturerFails)
{
    rig.start();
    // Having no default output does not prevent the rebuild; the event just names the route as
    // unknown.
    rig.hardware.defaultOutput.reset();
    rig.hardware.outputWatchers.back()->fire();
    const auto unknown = awaitRouteRebuild();
    EXPECT_EQ(unknown.message, tapRebuilt);
    EXPECT_EQ(unknown.fields.value(QStringLiteral("toOutput")), QStringLiteral("Unknown"));
    EXPECT_EQ(unknown.fields.value(QStringLiteral("toTransport")), QStringLiteral("unknown"));
    EXPECT_EQ(unknown.fields.value(QStringLiteral("output")), QStringLiteral("Unknown"));

    // Set only now, so that the first rebuild succeeds and the second fails.
    rig.capturer().startError = QStringLiteral("No monitor to capture");
    rig.hardware.outputWatchers.back()->fire();
    const auto failed = awaitRouteRebuild();
    EXPECT_EQ(failed.message, QStringLiteral("System audio tap rebuild failed"));
    EXPECT_EQ(failed.level, Level::warning);
    EXPECT_EQ(failed.fields.value(QStringLiteral("error")), QStringLiteral("No monitor to capture"));
    // The route of the previous rebuild is the starting point of this one, hence "Unknown" and not
    // "Speakers".
    EXPECT_EQ(failed.fields.value(QStringLiteral("fromOutput")), QStringLiteral("Unknown"));
    EXPECT_FALSE(rig.capturer().running);
}

TEST_F(AudioRecorderRoutesTest, RouteChangeWhilePausedRebuildsNothing)
{
    rig.start();
    recorder.pause();
    rig.hardware.outputWatchers.back()->fire();
    // Longer than the delay after a route change, so a rebuild that was merely late would be
    // caught.
    waitUntil([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_TRUE(rig.events->named(tapRebuilt).empty());
    EXPECT_EQ(rig.capturer().starts, 1);
}

TEST_F(AudioRecorderRoutesTest, RouteMonitorReasonsAreLoggedOnTheMainThread)
{
    rig.start();
    // Fires the monitor from a thread other than the test's. Joining first means the call has
    // returned, and the wait afterwards lets the main thread handle what was passed to it.
    std::thread monitorThread([&] {
        rig.hardware.routeMonitors.back()->fire({QStringLiteral("defaultOutputDevice"), QStringLiteral("devices")});
    });
    monitorThread.join();
    const QString changed = QStringLiteral("Recording audio route changed");
    ASSERT_TRUE(waitUntil([&] { return !rig.events->named(changed).empty(); }));
    const auto event = rig.events->named(changed).front();
    EXPECT_EQ(event.level, Level::info);
    EXPECT_EQ(event.fields.value(QStringLiteral("changed")), QStringLiteral("defaultOutputDevice,devices"));
    EXPECT_EQ(event.fields.value(QStringLiteral("micDevice")), QStringLiteral("Desk Mic [built-in]"));
}

TEST_F(AudioRecorderRoutesTest, TapReportEveryMinute)
{
    rig.start();
    rig.capturer().window.ioBlocks = 7;
    // Puts the same key in both the window and the formats with different values; the report must
    // keep the window's 7.
    rig.capturer().formats.insert(QStringLiteral("ioBlocks"), QStringLiteral("from the formats"));
    rig.tick(59.8);
    EXPECT_TRUE(rig.events->named(tapReport).empty());
    rig.tick(0.2);
    const auto reports = rig.events->named(tapReport);
    ASSERT_EQ(reports.size(), 1u);
    const auto& fields = reports.front().fields;
    EXPECT_EQ(fields.value(QStringLiteral("reason")), QStringLiteral("minute"));
    EXPECT_EQ(fields.value(QStringLiteral("ioBlocks")), QStringLiteral("7"));
    EXPECT_EQ(fields.value(QStringLiteral("tapFormat")), QStringLiteral("16000Hz 1ch i16 interleaved"));
    EXPECT_EQ(fields.value(QStringLiteral("outputRate")), QStringLiteral("48000"));
    EXPECT_FALSE(fields.value(QStringLiteral("outputFormat")).isEmpty());
    EXPECT_NE(fields.value(QStringLiteral("outputFormat")), QStringLiteral("unreadable"));
    EXPECT_EQ(fields.value(QStringLiteral("output")), QStringLiteral("Speakers"));
    // This reaches 90 s, short of the second report at 120 s.
    rig.tick(30.0);
    EXPECT_EQ(rig.events->named(tapReport).size(), 1u);
}

TEST_F(AudioRecorderRoutesTest, QuietSourceIsReportedOnceAndItsRecovery)
{
    rig.start();
    rig.feed(5.0, micSound, systemSound);
    // System audio keeps playing, so only the microphone can be reported as quiet.
    rig.feed(32.0, 0.0f, systemSound);
    const auto quiet = rig.events->named(QStringLiteral("Recording source went quiet"));
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_EQ(quiet.front().level, Level::warning);
    EXPECT_EQ(quiet.front().fields.value(QStringLiteral("source")), QStringLiteral("mic"));
    const double since = quiet.front().fields.value(QStringLiteral("quietSinceSec")).toDouble();
    EXPECT_NEAR(since, 5.0, 0.5);
    EXPECT_TRUE(rig.events->named(QStringLiteral("Recording source recovered")).empty());

    // Stops at the first block that brings the recovery, so that duration() is still close to the
    // moment it was logged. Recovery must come within 10 blocks, 2 s of sound.
    for (int block = 0; block < 10 && rig.events->named(QStringLiteral("Recording source recovered")).empty(); ++block)
        rig.feed(0.2, micSound, systemSound);
    const auto recovered = rig.events->named(QStringLiteral("Recording source recovered"));
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered.front().level, Level::info);
    EXPECT_EQ(recovered.front().fields.value(QStringLiteral("source")), QStringLiteral("mic"));
    EXPECT_EQ(recovered.front().fields.value(QStringLiteral("quietSinceSec")),
              quiet.front().fields.value(QStringLiteral("quietSinceSec")));
    const double quietFor = recovered.front().fields.value(QStringLiteral("quietForSec")).toDouble();
    // If recovery came at 37.2 s for a source quiet since 5.0 s, quietForSec would be about 32.2.
    EXPECT_NEAR(quietFor, recorder.duration() - since, 0.11);
    EXPECT_EQ(rig.events->named(QStringLiteral("Recording source went quiet")).size(), 1u);
}

TEST_F(AudioRecorderRoutesTest, SourceRecordsFromTheMixer)
{
    rig.start();
    EXPECT_FALSE(recorder.sourceSessionAnchor());
    EXPECT_FALSE(recorder.recordingSourceActivity());
    const Timestamp startedAt = rig.clock.now();
    rig.feed(31.0, micSound, systemSound);

    // The first argument is a WAV size in bytes: 320044 less the 44-byte header is 160000 16-bit
    // samples, 10 s at 16 kHz. Activity has one byte per 50 ms, so a chunk starting at 20 s begins
    // at frame 400 and spans 200.
    const auto chunk = recorder.sourceActivity(320'044, 20.0);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->firstFrame, 400);
    EXPECT_EQ(chunk->mic.size(), 200);
    EXPECT_EQ(chunk->sys.size(), 200);
    // A header without samples gives no activity at all, not an empty one.
    EXPECT_FALSE(recorder.sourceActivity(44, 20.0));
    const auto whole = recorder.recordingSourceActivity();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->firstFrame, 0);
    // 31 s would be 620 frames; the last second may still be outstanding.
    EXPECT_GE(whole->mic.size(), 600);
    EXPECT_EQ(whole->mic.mid(400, 200), chunk->mic);

    recorder.pause();
    rig.advance(3.0);
    const auto anchor = recorder.sourceSessionAnchor();
    ASSERT_TRUE(anchor);
    EXPECT_LE(anchor->wallClockStart - startedAt, std::chrono::seconds(1));
    EXPECT_EQ(anchor->micDevice, (SourceDevice{QStringLiteral("Desk Mic"), QStringLiteral("built-in")}));
    EXPECT_EQ(anchor->outputRoute, (SourceDevice{QStringLiteral("Speakers"), QStringLiteral("built-in")}));
    ASSERT_EQ(anchor->pauses.size(), 1u);
    // An open pause has no end yet, so its end is the time of asking: the clock after the 3 s
    // advance, not the moment pause() was called.
    EXPECT_EQ(anchor->pauses.front().wallEnd, rig.clock.now()); // still open
}

} // namespace
} // namespace keldra::test
