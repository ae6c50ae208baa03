/*
 * Runs an audio recorder through stop() on a rig of fake devices and checks what the stop leaves
 * behind: files, chunks, meter updates, log entries and the order of its stages. The usual path is
 * to start the rig, feed it samples, clear the captured output, run stop() as a task and then read
 * what was collected. Meter updates are read after the Qt event loop has been pumped, since some
 * arrive through it. The later tests leave the recorder out and drive SourceAudioWriter on files
 * in a temporary folder, comparing sizes on disk with those in the WAV header.
 */
#include "FileSizeLimit.h"
#include "StartStopRig.h"

#include "audio/SourceAudioWriter.h"
#include "support/SplitRemoteLog.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;
using test::StartStopRig;
using test::waitUntil;

// The "Recording" entries the remote log receives.
class StopEventLog final : public test::SplitRemoteLog {
public:
    void logged(Level, const QString&, const QString&, const std::optional<QString>&) override {}
    void fielded(Level, const QString& message, const QString& category, const QMap<QString, QString>& fields) override
    {
        // Entries of other categories are dropped here, so last() can match on the message text
        // alone.
        if (category == QStringLiteral("Recording"))
            entries.append({message, fields});
    }
    void evented(const QString&, const QString&) override {}

    // Searches from the newest entry back, so a message logged twice yields its latest fields. A
    // message never logged yields an empty map, which a caller can't tell from an entry without
    // fields; the direct recording test relies on this to show that no route entry was made.
    QMap<QString, QString> last(const QString& message) const
    {
        for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
            if (entry->first == message)
                return entry->second;
        }
        return {};
    }
    QList<std::pair<QString, QMap<QString, QString>>> entries;
};

// Installs the log for the life of a scope. The member initializer runs before the constructor
// body, so install() gets a real log. Tests declare this before the rig: locals are destroyed in
// reverse order, so the rig goes first, while the log is still in place.
class InstalledLog {
public:
    InstalledLog() { RemoteLog::install(log); }
    ~InstalledLog() { RemoteLog::install(nullptr); }
    std::shared_ptr<StopEventLog> log = std::make_shared<StopEventLog>();
};

// Reduces the timing lines to bare stage names, in printed order, so tests can compare the
// sequence without depending on how long a stage took. A line starting "[AudioRecorder] stop: mic
// engine took " becomes "mic engine"; a line without " took " would keep all its text after "stop:
// ".
QStringList stageNames(const test::OutputCapture& output)
{
    QStringList stages;
    for (const QString& line : output.linesStartingWith(QStringLiteral("[AudioRecorder] stop: ")))
        stages.append(line.section(QStringLiteral("stop: "), 1).section(QStringLiteral(" took "), 0, 0));
    return stages;
}

// The rig is never started here, so stop() has to return without printing a stage, updating the
// meter or naming a file.
TEST(AudioRecorderStopTest, StopWhenIdleDoesNothing)
{
    StartStopRig rig;
    runTask(rig.recorder.stop());
    EXPECT_TRUE(rig.output.lines().isEmpty());
    EXPECT_TRUE(rig.meters.empty());
    EXPECT_EQ(rig.recorder.audioFileURL(), std::nullopt);
}

// Audio still in flight at stop: the microphone is detached first, so every block reaches the
// processor before its stop and every delivery lands before stop() returns.
TEST(AudioRecorderStopTest, MixerRecordingEndsAsTwoM4AFilesWithEveryChunkDelivered)
{
    InstalledLog installed;
    StartStopRig rig;
    rig.start();
    // This count comes back below as the "tapDrops" field, "3", which ties the logged diagnostics
    // to the capturer's own number.
    rig.capturer().droppedBlocks = 3;
    rig.feed(1.5, 0.25f, 8000);
    // Read before the stop, because afterwards audioFileURL() names the M4A file and the path of
    // the WAV file, which must be gone by then, could no longer be asked for.
    const QString wav = *rig.recorder.audioFileURL();
    // Dropping what start and feed produced makes the counts below cover the stop alone.
    rig.meters.clear();
    rig.output.clear();
    runTask(rig.recorder.stop());

    // Comparing whole lists checks the order as well as the names: a stage that is missing,
    // repeated or moved fails the test.
    EXPECT_EQ(stageNames(rig.output),
        (QStringList{QStringLiteral("mic engine"), QStringLiteral("system audio teardown, mixer flush, source writer"),
            QStringLiteral("chunk processor stop"), QStringLiteral("M4A encode"), QStringLiteral("stereo source encode"),
            QStringLiteral("pending deliveries")}));
    const QString m4a = *rig.recorder.audioFileURL();
    EXPECT_TRUE(m4a.endsWith(QStringLiteral(".m4a")));
    EXPECT_TRUE(QFileInfo::exists(m4a));
    EXPECT_FALSE(QFileInfo::exists(wav));
    ASSERT_TRUE(rig.recorder.savedSourcesFileURL());
    EXPECT_TRUE(rig.recorder.savedSourcesFileURL()->endsWith(QStringLiteral(".sources.m4a")));
    EXPECT_TRUE(QFileInfo::exists(*rig.recorder.savedSourcesFileURL()));

    // An ASSERT, because the next lines index the second chunk and must not run without it.
    ASSERT_EQ(rig.chunks.size(), 2u);
    EXPECT_EQ(rig.chunks[1].index, 1);
    // 44 bytes is the WAV header, so the chunk must carry more than 12000 bytes of audio. A chunk
    // written without the flushed remainder would fall short.
    EXPECT_GT(rig.chunks[1].wav.size(), 44 + 12000) << "the flushed mix is in the last chunk";
    EXPECT_EQ(rig.recorder.deliveryCounter().count(), 0);

    // Everything torn down; the engine's tap taken away before anything else.
    EXPECT_TRUE(rig.engine().destroyed);
    EXPECT_FALSE(rig.engine().hasTap());
    EXPECT_TRUE(rig.capturer().destroyed);
    EXPECT_EQ(rig.capturer().invalidations, 1);
    EXPECT_TRUE(rig.hardware.routeMonitors[0]->destroyed);
    EXPECT_EQ(rig.hardware.routeMonitors[0]->stops, 1);
    EXPECT_TRUE(rig.hardware.outputWatchers[0]->released);
    EXPECT_TRUE(rig.hardware.inputWatchers[0]->released);

    // Deliveries during the stop update the meter too; the stop's own update is the one after the
    // recording ended.
    QCoreApplication::processEvents();
    // Guards the back() calls below, which are undefined on an empty container.
    ASSERT_FALSE(rig.meters.empty());
    EXPECT_EQ(std::count_if(rig.meters.begin(), rig.meters.end(), [](const auto& meter) { return !meter.recording; }), 1);
    EXPECT_FALSE(rig.meters.back().recording);
    EXPECT_EQ(rig.meters.back().level, 0.0f);
    EXPECT_EQ(rig.meters.back().duration, rig.recorder.duration());
    EXPECT_FALSE(rig.recorder.isRecording());

    const QMap<QString, QString> route = installed.log->last(QStringLiteral("Recording audio route at stop"));
    // The default "absent" separates two cases: a missing field would return it and fail, while a
    // field that is present but empty passes.
    EXPECT_EQ(route.value(QStringLiteral("quietSources"), QStringLiteral("absent")), QString());
    const QMap<QString, QString> diagnostics = installed.log->last(QStringLiteral("Source activity capture finished"));
    // QMap returns its keys sorted, so the expected list is alphabetical and not in the order the
    // fields were written. Adding or removing a field in the record means changing this list.
    EXPECT_EQ(diagnostics.keys(),
        (QStringList{QStringLiteral("frames"), QStringLiteral("gapFillEvents"), QStringLiteral("gapFillMs"),
            QStringLiteral("lagFallbackMs"), QStringLiteral("lateDropEvents"), QStringLiteral("lateDropMs"),
            QStringLiteral("micRebuilds"), QStringLiteral("pauses"), QStringLiteral("systemDropouts"),
            QStringLiteral("systemTapRebuilds"), QStringLiteral("tapDrops")}));
    EXPECT_EQ(diagnostics.value(QStringLiteral("tapDrops")), QStringLiteral("3"));
    EXPECT_EQ(diagnostics.value(QStringLiteral("frames")), QStringLiteral("30"));
    EXPECT_EQ(rig.output.linesStartingWith(QStringLiteral("[AudioRecorder] Mixer diagnostics: ")).size(), 1);

    rig.output.clear();
    runTask(rig.recorder.stop());
    EXPECT_TRUE(rig.output.lines().isEmpty()) << "a second stop does nothing";
}

// Cancel pressed twice: the second stop comes while the first waits for the processor. It waits for
// that stop instead of tearing down and ending the processor again, so the recording ends once, as
// its M4A file, with each chunk delivered once.
TEST(AudioRecorderStopTest, AStopDuringAStopEndsWithIt)
{
    StartStopRig rig;
    rig.start();
    rig.feed(1.5, 0.25f, 8000);
    rig.output.clear();
    // A QCoro task starts running when it is called, so the first stop has already gone as far as
    // its first suspension when this line returns. The recorder still counts as recording at that
    // point, which is the window the second stop has to hit.
    QCoro::Task<void> first = rig.recorder.stop();
    ASSERT_TRUE(rig.recorder.isRecording()) << "the first stop waits for the processor";
    QCoro::Task<void> second = rig.recorder.stop();
    // Only the second task is run to its end here. That the recording is over afterwards shows
    // that it waited for the first stop and did not return early.
    runTask(std::move(second));
    EXPECT_FALSE(rig.recorder.isRecording()) << "the second stop ends with the first";
    runTask(std::move(first));

    EXPECT_EQ(stageNames(rig.output).count(QStringLiteral("chunk processor stop")), 1);
    EXPECT_EQ(stageNames(rig.output).count(QStringLiteral("M4A encode")), 1);
    // The fallback makes a missing file fail the checks below; dereferencing an empty optional
    // would be undefined.
    const QString file = rig.recorder.audioFileURL().value_or(QString());
    EXPECT_TRUE(file.endsWith(QStringLiteral(".m4a"))) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(rig.chunks.size(), 2u);
    EXPECT_EQ(rig.chunks[1].index, 1);
}

// Capture keeps running on its own thread while the stop proceeds: once the processor has
// stopped, a block handed to it would never be delivered and its delivery would stay owing.
TEST(AudioRecorderStopTest, CaptureRunningDuringTheStopLeavesNoDeliveryOwing)
{
    StartStopRig rig(Clock::system());
    rig.hardware.systemAudio = false;
    rig.start();
    test::FakeMicEngineState& engine = rig.engine();
    // Atomic because the capture thread increments it while the test thread polls it.
    std::atomic<int> pushed{0};
    // Pushes blocks of 4800 frames at 48000 Hz, 0.1 s of audio each, about one per millisecond, so
    // far faster than real time. The loop ends when the engine refuses a block or a stop is
    // requested. The second case matters if the assertion below returns early: the jthread
    // destructor then requests the stop and joins. Being declared after the state it refers to,
    // the thread is also gone before that state is destroyed.
    std::jthread capture([&](std::stop_token stop) {
        const std::vector<float> samples(4800 * 2, 0.1f);
        while (!stop.stop_requested() && engine.push({samples.data(), 4800, 2, 48000, 0})) {
            ++pushed;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Makes sure that capture is truly under way, with over 2 s of audio pushed, before the stop
    // begins; otherwise the two might not overlap.
    ASSERT_TRUE(waitUntil([&] { return pushed > 20; }));
    runTask(rig.recorder.stop());
    // No stop is requested before this join, so it returns only once push() has returned false. A
    // recorder stop that left the engine taking blocks would hang the test here.
    capture.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.recorder.deliveryCounter().count(), 0);
    EXPECT_FALSE(rig.chunks.empty());
}

// Without system audio the stage list lacks "stereo source encode", yet the system audio teardown
// stage is still printed. The single chunk has index 0.
TEST(AudioRecorderStopTest, DirectRecordingHasNoSourceFileNorRouteEvents)
{
    InstalledLog installed;
    StartStopRig rig;
    rig.hardware.systemAudio = false;
    rig.start();
    rig.feed(0.5, 0.25f, 0);
    runTask(rig.recorder.stop());

    EXPECT_EQ(stageNames(rig.output),
        (QStringList{QStringLiteral("mic engine"), QStringLiteral("system audio teardown, mixer flush, source writer"),
            QStringLiteral("chunk processor stop"), QStringLiteral("M4A encode"), QStringLiteral("pending deliveries")}));
    EXPECT_TRUE(rig.recorder.audioFileURL()->endsWith(QStringLiteral(".m4a")));
    EXPECT_EQ(rig.recorder.savedSourcesFileURL(), std::nullopt);
    ASSERT_EQ(rig.chunks.size(), 1u);
    EXPECT_EQ(rig.chunks[0].index, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(installed.log->last(QStringLiteral("Recording audio route at stop")).isEmpty());
    EXPECT_TRUE(rig.output.linesStartingWith(QStringLiteral("[AudioRecorder] Mixer diagnostics")).isEmpty());
}

// The inputs are nearly all different, so swapped arguments show up in the record. Sample counts
// become milliseconds at 16 per millisecond: 4000 gives 250 and 8000 gives 500, while 15 is less
// than one millisecond and is cut to 0, not rounded up to 1.
TEST(AudioRecorderStopTest, MixerDiagnosticsInMillisecondsAtSixteenKilohertz)
{
    const AudioRecorder::Fields record =
        AudioRecorder::mixerDiagnosticsRecord({2, 4000, 1, 8000, 15}, 120, 3, 7, 4, 5, 6);
    EXPECT_EQ(record,
        (AudioRecorder::Fields{{QStringLiteral("frames"), QStringLiteral("120")},
            {QStringLiteral("tapDrops"), QStringLiteral("7")}, {QStringLiteral("gapFillEvents"), QStringLiteral("2")},
            {QStringLiteral("gapFillMs"), QStringLiteral("250")}, {QStringLiteral("lateDropEvents"), QStringLiteral("1")},
            {QStringLiteral("lateDropMs"), QStringLiteral("500")}, {QStringLiteral("lagFallbackMs"), QStringLiteral("0")},
            {QStringLiteral("pauses"), QStringLiteral("3")}, {QStringLiteral("systemTapRebuilds"), QStringLiteral("4")},
            {QStringLiteral("systemDropouts"), QStringLiteral("5")}, {QStringLiteral("micRebuilds"), QStringLiteral("6")}}));
}

// Each read of the monotonic clock moves it 0.1 s on; each read of the wall clock sets it a
// second back.
class SteppingClock final : public Clock {
public:
    Timestamp now() const override { return wall_ -= std::chrono::seconds(1); }
    std::chrono::steady_clock::time_point monotonicNow() const override { return monotonic_ += std::chrono::milliseconds(100); }
    // Reads the time without advancing it, so that taking a measurement adds nothing to the
    // measured span.
    std::chrono::steady_clock::time_point monotonic() const { return monotonic_; }

private:
    mutable Timestamp wall_{std::chrono::seconds(1'750'000'000)};
    mutable std::chrono::steady_clock::time_point monotonic_;
};

// The extra increment has no matching delivery, so the stop can end only by giving up its wait.
// Time moves in steps of 0.1 s per read, so the accepted band means 15 to 24 reads during the
// stop. A wait measured on the wall clock would see time run backwards and never reach its limit.
TEST(AudioRecorderStopTest, PendingDeliveriesAreAwaitedOnTheMonotonicClock)
{
    SteppingClock clock;
    StartStopRig rig(clock);
    rig.hardware.systemAudio = false;
    rig.start();
    rig.recorder.deliveryCounter().increment(); // a delivery that never lands
    const auto before = clock.monotonic();
    runTask(rig.recorder.stop(), std::chrono::seconds(10));
    const auto waited = clock.monotonic() - before;
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
    EXPECT_FALSE(rig.recorder.isRecording());
}

// Two appends of 800 16-bit samples make 3200 bytes. The data size in the header is that number,
// and the RIFF size is 36 more, since it counts the 44-byte header without its first 8 bytes. A
// writer closed without audio returns no path and leaves no file, and one that can't open its file
// is not created at all.
TEST(SourceAudioWriterTest, KeepsTheFileOnlyWithAudioAndItsSizes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.sources.wav"));
    std::unique_ptr<SourceAudioWriter> writer = SourceAudioWriter::create(path);
    ASSERT_TRUE(writer);
    writer->append(StartStopRig::pcm(800, 1000));
    writer->append(StartStopRig::pcm(800, -1000));
    EXPECT_EQ(writer->close(), path);
    EXPECT_EQ(QFileInfo(path).size(), 44 + 3200);
    EXPECT_EQ(test::wavHeaderSizes(path), (std::pair<std::uint32_t, std::uint32_t>{36 + 3200, 3200}));

    const QString silent = folder.filePath(QStringLiteral("b.sources.wav"));
    writer = SourceAudioWriter::create(silent);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->close(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(silent));

    EXPECT_EQ(SourceAudioWriter::create(folder.filePath(QStringLiteral("missing/c.wav"))), nullptr);
}

// A kill leaves the file as its last flush did: its header counts the audio up to that flush.
TEST(SourceAudioWriterTest, EachFlushLeavesTrueSizesInTheOpenFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("e.sources.wav"));
    std::unique_ptr<SourceAudioWriter> writer = SourceAudioWriter::create(path);
    ASSERT_TRUE(writer);
    // The bytes one round appends: two blocks of 16000 samples at 2 bytes each, 64000 in all. The
    // file must therefore hold 64000 bytes of audio after the first round and 128000 after the
    // second, plus the header.
    constexpr std::uint32_t second = 16000 * 2 * 2;
    for (std::uint32_t flushed : {second, 2 * second}) {
        writer->append(StartStopRig::pcm(16000, 700));
        writer->append(StartStopRig::pcm(16000, -700));
        // Polled while the writer is still open, as the data need not be on disk when append()
        // returns. Size and header are awaited separately because they need not change at the same
        // moment.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(path).size() == 44 + flushed; }));
        EXPECT_TRUE(waitUntil([&] {
            return test::wavHeaderSizes(path) == std::pair<std::uint32_t, std::uint32_t>{36 + flushed, flushed};
        })) << "header counts " << test::wavHeaderSizes(path).second << " bytes of " << flushed;
    }
    EXPECT_EQ(writer->close(), path);
}

// Three appends offer 9600 bytes where there is room for 1000. The part that fitted stays, the
// header counts just those 1000 bytes, and close() still returns the path because the file holds
// audio.
TEST(SourceAudioWriterTest, AWriteErrorIsLoggedOnceAndTheHeaderCountsOnlyWrittenAudio)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("d.sources.wav"));
    std::unique_ptr<SourceAudioWriter> writer = SourceAudioWriter::create(path);
    ASSERT_TRUE(writer);
    test::OutputCapture output;
    std::optional<QString> closed;
    {
        // The inner block keeps the limit in force for close() as well, since closing may still
        // write, and ends it before the results are checked.
        const test::FileSizeLimit limit(44 + 1000);
        for (int i = 0; i < 3; ++i)
            writer->append(StartStopRig::pcm(1600, 500));
        closed = writer->close();
    }
    EXPECT_EQ(closed, path);
    // One line is expected although several appends follow the failure.
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[SourceAudioWriter] Writing")).size(), 1);
    EXPECT_EQ(QFileInfo(path).size(), 44 + 1000);
    EXPECT_EQ(test::wavHeaderSizes(path), (std::pair<std::uint32_t, std::uint32_t>{36 + 1000, 1000}));
}

} // namespace
} // namespace keldra
