/*
 * Plays known sound on a PulseAudio test server and checks what the capturer makes of it:
 * delivered 16 kHz samples, log lines, counting windows, format fields and a saved clip. Sound
 * comes from other processes, through speakInto() or playToneElsewhere(), or from this process
 * through OwnTone. Both helpers block until their player exits, so a test calls start(), plays,
 * then calls invalidate() and reads the results. SystemPCMLog gathers deliveries under a mutex;
 * several checks read its bytes without locking, which needs deliveries to have ended with
 * invalidate(). The SystemAudioCapturerReport tests call static functions and need no server.
 */
#include "audio/PulseSystemAudioCapturer.h"
#include "platform/PulseConnection.h"
#include "PulseTestServer.h"

#include <pulse/stream.h>

#include <QTemporaryDir>

#include "support/OutputCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace keldra {
namespace {

using namespace test;

// What onPCMData is handed.
struct SystemPCMLog {
    // Guards the bytes and both host times; calls is atomic instead, so a test can read it without
    // locking.
    std::mutex lock;
    QByteArray pcm;
    std::uint64_t firstHostTime = 0;
    std::uint64_t lastHostTime = 0;
    std::atomic<int> calls{0};

    SystemAudioCapturer::PCMCallback callback()
    {
        // The lambda holds a pointer to this log. The tests declare the log after the capturer, so
        // it is destroyed first, and invalidate() has to end deliveries before that.
        return [this](QByteArrayView bytes, std::uint64_t hostTime) {
            std::lock_guard guard(lock);
            pcm.append(bytes);
            // Zero means that no time has been stored yet, so the first nonzero host time stays.
            if (firstHostTime == 0)
                firstHostTime = hostTime;
            lastHostTime = hostTime;
            ++calls;
        };
    }
    qsizetype loudSamples()
    {
        std::lock_guard guard(lock);
        const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
        // Counts samples beyond about 0.9 % of full scale (300 of 32767), so that faint noise does
        // not pass for speech. std::abs works on an int here, so even -32768 has a magnitude.
        return std::count_if(samples, samples + pcm.size() / 2, [](std::int16_t s) { return std::abs(s) > 300; });
    }
};

// A sine this process plays on the speakers itself, as the program plays a briefing.
class OwnTone {
public:
    // Returns once the stream has been set up or has failed; plays() tells which. The step is the
    // share of a cycle per frame, for 600 Hz 600 / 44100 = 0.0136.
    explicit OwnTone(double frequency)
        : connection_(PulseConnection::connect(QStringLiteral("Keldra test tone"))), step_(frequency / rate)
    {
        // Without a connection stream_ stays null, which plays() and the destructor both check
        // before they touch the connection.
        if (!connection_)
            return;
        PulseConnection::Lock lock(*connection_);
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, std::uint32_t(rate), 1};
        stream_ = pa_stream_new(connection_->context(), "own tone", &spec, nullptr);
        // Each state change signals the connection, so that the wait below gets to look at the
        // state again. Both callbacks are set before connecting, so no early state change or
        // request for samples is missed.
        pa_stream_set_state_callback(
            stream_, [](pa_stream*, void* connection) { static_cast<PulseConnection*>(connection)->signal(); },
            connection_.get());
        pa_stream_set_write_callback(stream_, &OwnTone::writable, this);
        pa_stream_connect_playback(stream_, "keldra_speakers", nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr);
        // Waiting for the end of CREATING, not for READY, lets a refused stream end the wait too.
        connection_->waitUntil([this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; });
    }
    ~OwnTone()
    {
        if (!stream_)
            return;
        // The lock is a local, so it is released before the members are destroyed, while the
        // connection it refers to still exists.
        PulseConnection::Lock lock(*connection_);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }

    bool plays() const
    {
        if (!stream_)
            return false;
        PulseConnection::Lock lock(*connection_);
        return pa_stream_get_state(stream_) == PA_STREAM_READY;
    }

private:
    static constexpr double rate = 44100;

    // Fills the whole request: the stream is mono float, so 4 bytes make one frame, and a request
    // of 4096 bytes gets 1024 samples.
    static void writable(pa_stream* stream, std::size_t bytes, void* userdata)
    {
        auto* self = static_cast<OwnTone*>(userdata);
        std::vector<float> samples(bytes / sizeof(float));
        // frame_ runs on from one request to the next and keeps the sine in phase. Starting each
        // block at zero would add clicks, whose energy spreads to other frequencies, the one
        // measured for the other program among them.
        for (float& sample : samples)
            sample = float(0.3 * std::sin(2 * std::numbers::pi * self->step_ * double(self->frame_++)));
        // With no free callback given, PulseAudio copies the samples, so the vector may go when
        // this returns.
        pa_stream_write(stream, samples.data(), samples.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    }

    std::unique_ptr<PulseConnection> connection_;
    double step_;
    std::int64_t frame_ = 0;
    pa_stream* stream_ = nullptr;
};

// Another program playing a sine on the speakers for the seconds given; returns when it is done.
void playToneElsewhere(double frequency, double seconds)
{
    constexpr int rate = 44100;
    // Two bytes for each mono sample: 1.5 seconds are 66150 samples, or 132300 bytes.
    QByteArray pcm(qsizetype(seconds * rate) * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<std::int16_t*>(pcm.data());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        samples[i] = std::int16_t(0.3 * 32767 * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                            QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                                            QStringLiteral("-d"), QStringLiteral("keldra_speakers")});
    // A failed ASSERT leaves this helper alone; the calling test runs on, already marked as
    // failed.
    ASSERT_TRUE(player.waitForStarted());
    player.write(pcm);
    // paplay plays until its input ends. With the channel left open it would keep waiting for
    // more, and the wait below has no time limit.
    player.closeWriteChannel();
    player.waitForFinished(-1);
    ASSERT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
}

// The amplitude of one frequency in 16 kHz samples (Goertzel), in full scale.
double amplitudeAt(const QByteArray& pcm, double frequency)
{
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    // Each step of the recurrence turns by the wanted frequency's angle; for 1500 Hz that is 33.75
    // degrees a sample, a coefficient of about 1.663.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / 16000);
    double previous = 0;
    double beforePrevious = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double next = samples[i] / 32768.0 + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = next;
    }
    // The squared magnitude at that frequency, from the last two states alone. Rounding can leave
    // it just below zero, which the max below keeps from the square root.
    const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A sine of amplitude A over N samples has the magnitude A * N / 2, hence the factor 2 / N.
    // Silence counts in N as well: a tone of 0.3 that fills half the samples reads as about 0.15.
    // Empty input gives 0.
    return count ? 2 * std::sqrt(std::max(power, 0.0)) / double(count) : 0;
}

class PulseSystemAudioCapturerTest : public ::testing::Test {
protected:
    // A skip in SetUp() also keeps the test body from running, so no test of this fixture tries to
    // reach a server that is not there.
    void SetUp() override
    {
        if (!pulseServerRuns())
            GTEST_SKIP() << "needs the private pulseaudio of with-pulse";
    }
};

TEST_F(PulseSystemAudioCapturerTest, HearsWhatPlaysAs16kHzMonoAndStopsOnInvalidate)
{
    test::OutputCapture output;
    PulseSystemAudioCapturer capturer;
    SystemPCMLog log;
    capturer.setOnPCMData(log.callback());
    capturer.start();
    speakInto(QStringLiteral("keldra_speakers"), QStringLiteral("System audio says something."));
    capturer.invalidate();
    // Taken right after invalidate() and compared again after a pause below, which would show a
    // delivery that came late.
    const int callsAtInvalidate = log.calls;
    const QStringList first = output.lines().filter(QStringLiteral("[SystemAudioCapturer] First converted buffer: "));
    ASSERT_EQ(first.size(), 1);
    // The ratio is the rates', whatever the resampler holds back of the first samples.
    const QRegularExpressionMatch line = QRegularExpression(QStringLiteral(
        R"(^\[SystemAudioCapturer\] First converted buffer: (\d+) bytes \((\d+) frames from (\d+) input frames, ratio=(\d\.\d{3})\)$)"))
                                            .match(first[0]);
    ASSERT_TRUE(line.hasMatch()) << first[0].toStdString();
    // A mono 16-bit frame takes two bytes.
    EXPECT_EQ(line.captured(1).toInt(), 2 * line.captured(2).toInt());
    // 16000 / 44100 = 0.3628, printed with three decimals.
    EXPECT_EQ(line.captured(4), QStringLiteral("0.363"));

    EXPECT_GT(log.loudSamples(), 1000);
    EXPECT_GT(log.firstHostTime, 0u);
    EXPECT_GE(log.lastHostTime, log.firstHostTime);
    // One 16 kHz sample for every 44.1 kHz stereo frame heard, at that rate's ratio.
    const SystemAudioCapturer::Window window = capturer.takeWindow();
    // rawSamples counts both channels: 88200 raw samples are 44100 frames and should give about
    // 16000 converted samples. The tolerance is one percent of the input frames, here 441 samples.
    const double frames = double(window.rawSamples) / 2;
    EXPECT_EQ(window.convertedSamples, log.pcm.size() / 2);
    EXPECT_NEAR(double(window.convertedSamples), frames * 16000 / 44100, frames * 0.01);

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(log.calls, callsAtInvalidate);

    // A capturer starts again after invalidation, with new audio.
    capturer.start();
    // The callback is not set a second time, so this also shows that it outlasts invalidate().
    speakInto(QStringLiteral("keldra_speakers"), QStringLiteral("Again."));
    capturer.invalidate();
    EXPECT_GT(log.calls, callsAtInvalidate);
}

// A peer reading a log after "no system audio" sees the capture format and whether blocks came.
TEST_F(PulseSystemAudioCapturerTest, TellsTheConverterAndTheFirstBlocks)
{
    test::OutputCapture output;
    PulseSystemAudioCapturer capturer;
    capturer.start();
    speakInto(QStringLiteral("keldra_speakers"), QStringLiteral("Blocks."));
    capturer.invalidate();
    capturer.start();
    speakInto(QStringLiteral("keldra_speakers"), QStringLiteral("More blocks."));
    capturer.invalidate();

    // One converter line for each start(), so two for the two runs.
    EXPECT_EQ(output.lines().filter(QStringLiteral("[SystemAudioCapturer] Creating converter: ")),
              QStringList(2, QStringLiteral("[SystemAudioCapturer] Creating converter: 44100.0Hz 2ch → 16kHz 1ch Float32")));
    const QStringList blocks = output.lines().filter(QStringLiteral("[SystemAudioCapturer] I/O block #"));
    // Three lines over both runs, numbered 1 to 3 below: the numbering belongs to the capturer,
    // and a second start() does not begin it again.
    ASSERT_EQ(blocks.size(), 3) << blocks.join('\n').toStdString();
    const QRegularExpression described(QStringLiteral(
        R"(^\[SystemAudioCapturer\] I/O block #(\d): (\d+) frames, (\d+) bytes, buffers=1, buffer0Channels=2, )"
        R"(formatChannels=2, nonInterleaved=false, flags=0x9$)"));
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch line = described.match(blocks[i]);
        ASSERT_TRUE(line.hasMatch()) << blocks[i].toStdString();
        EXPECT_EQ(line.captured(1).toInt(), i + 1);
        EXPECT_GT(line.captured(2).toInt(), 0);
        // Two channels of 4-byte floats, so 441 frames would be 3528 bytes.
        EXPECT_EQ(line.captured(3).toInt(), line.captured(2).toInt() * 2 * 4);
    }
}

// The computer's audio is what other programs play: the program's own playback on the same speakers
// is left out, and a program that starts playing after the recording began is heard.
TEST_F(PulseSystemAudioCapturerTest, HearsOtherProgramsButNotItsOwnPlayback)
{
    const OwnTone own(600);
    // Without this check a tone that never started would let the test pass, since its absence from
    // the recording would prove nothing.
    ASSERT_TRUE(own.plays());
    PulseSystemAudioCapturer capturer;
    SystemPCMLog log;
    capturer.setOnPCMData(log.callback());
    capturer.start();
    playToneElsewhere(1500, 1.5);
    capturer.invalidate();

    // amplitudeAt() reads the bytes directly, so the lock is taken here. loudSamples() must not be
    // called while it is held, as it locks the same non-recursive mutex.
    std::lock_guard guard(log.lock);
    const double other = amplitudeAt(log.pcm, 1500);
    const double ours = amplitudeAt(log.pcm, 600);
    EXPECT_GT(other, 0.05) << "heard over " << log.pcm.size() / 2 << " samples";
    // Measured against the other tone, so the limit follows the capture level: if that one reads
    // 0.1, this one has to stay below 0.002.
    EXPECT_LT(ours, other / 50) << "the program's own tone";
}

TEST_F(PulseSystemAudioCapturerTest, WindowsCountWhatCameSinceTheLastOne)
{
    PulseSystemAudioCapturer capturer;
    SystemPCMLog log;
    capturer.setOnPCMData(log.callback());
    capturer.start();
    speakInto(QStringLiteral("keldra_speakers"), QStringLiteral("Counting."));
    capturer.invalidate();

    // Capture has ended, so no block can arrive between the two windows. The first covers the
    // whole run, which is why it can be compared with all delivered bytes and with the capturer's
    // total of dropped blocks.
    const SystemAudioCapturer::Window first = capturer.takeWindow();
    EXPECT_GT(first.ioBlocks, 0);
    EXPECT_GT(first.rawSamples, 0);
    EXPECT_GT(first.rawPeak, 0.01f);
    EXPECT_EQ(first.convertedSamples, log.pcm.size() / 2);
    EXPECT_EQ(first.droppedBlocks, capturer.droppedIOBlockCount());

    // Taking a window starts the counts afresh, so the next one is empty.
    const SystemAudioCapturer::Window second = capturer.takeWindow();
    EXPECT_EQ(second.ioBlocks, 0);
    EXPECT_EQ(second.rawSamples, 0);
    EXPECT_EQ(second.convertedSamples, 0);
}

TEST_F(PulseSystemAudioCapturerTest, DescribesTheMonitorWhileItRuns)
{
    PulseSystemAudioCapturer capturer;
    // Before start() the fields are still there and say that there is nothing to describe, and
    // aggregateRate is absent.
    EXPECT_EQ(capturer.formatDiagnostics(),
              (SystemAudioCapturer::Fields{{"tapFormat", "none"}, {"aggregateFormat", "no device"}}));
    capturer.start();
    const SystemAudioCapturer::Fields running = capturer.formatDiagnostics();
    // The null sink of the test server runs at the server's default, 44.1 kHz stereo.
    EXPECT_EQ(running.value("tapFormat"), "44100Hz 2ch f32 interleaved");
    EXPECT_EQ(running.value("aggregateFormat"), "44100Hz 2ch f32 interleaved");
    EXPECT_EQ(running.value("aggregateRate"), "44100");
    capturer.invalidate();
    EXPECT_EQ(capturer.formatDiagnostics().value("aggregateFormat"), "no device");
}

TEST_F(PulseSystemAudioCapturerTest, SavesTheKeptRawCaptureAsACafClip)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tap.caf"));
    PulseSystemAudioCapturer capturer;
    // With nothing captured yet the call reports failure and leaves no empty file behind.
    EXPECT_FALSE(capturer.saveRawTapClip(path));
    EXPECT_FALSE(QFile::exists(path));

    capturer.start();
    speakInto(QStringLiteral("keldra_speakers"), QStringLiteral("Keep this."));
    capturer.invalidate();
    // The kept audio outlasts invalidate(), so a clip can be saved after the capture has ended.
    ASSERT_TRUE(capturer.saveRawTapClip(path));

    AVFormatContext* file = nullptr;
    ASSERT_EQ(avformat_open_input(&file, path.toUtf8().constData(), nullptr, nullptr), 0);
    ASSERT_EQ(avformat_find_stream_info(file, nullptr), 0);
    EXPECT_STREQ(file->iformat->name, "caf");
    ASSERT_EQ(file->nb_streams, 1u);
    const AVCodecParameters* codec = file->streams[0]->codecpar;
    EXPECT_EQ(codec->codec_id, AV_CODEC_ID_PCM_F32LE);
    EXPECT_EQ(codec->sample_rate, 44100);
    EXPECT_EQ(codec->ch_layout.nb_channels, 2);
    AVPacket* packet = av_packet_alloc();
    std::int64_t bytes = 0;
    // The loop ends at the first nonzero result, be it the end of the file or an error. Each
    // packet's data is released before the next read reuses the packet.
    while (av_read_frame(file, packet) == 0) {
        bytes += packet->size;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // Frees the context along with its streams, so codec must not be used after this.
    avformat_close_input(&file);
    // A frame is 8 bytes, two channels of 4-byte floats, so half a second is 176400 bytes.
    EXPECT_GT(bytes, 44100 * 8 / 2); // more than half a second of the spoken words
}

// The server would move a stream whose sink went away to the default source, the microphone,
// which would then be recorded a second time as system audio.
TEST_F(PulseSystemAudioCapturerTest, NeverRecordsTheMicrophoneWhenItsOutputGoes)
{
    bool loaded = false;
    // pactl prints the index of the loaded module, which the unload below needs; trimming drops
    // the line end.
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=keldra_headphones")}, &loaded).trimmed();
    ASSERT_TRUE(loaded);
    pactl({QStringLiteral("set-default-sink"), QStringLiteral("keldra_headphones")});
    PulseSystemAudioCapturer capturer;
    SystemPCMLog log;
    capturer.setOnPCMData(log.callback());
    capturer.start();
    // The speakers become the default again before the module goes, so the default never names a
    // sink that no longer exists, here or in the tests that follow.
    pactl({QStringLiteral("set-default-sink"), QStringLiteral("keldra_speakers")});
    pactl({QStringLiteral("unload-module"), module});

    speakInto(QStringLiteral("keldra_mic_feed"), QStringLiteral("Only the microphone hears this."));
    capturer.invalidate();
    // The words go to the microphone's feed and nothing is played on the speakers, so loud samples
    // here would mean that the microphone was recorded.
    EXPECT_EQ(log.loudSamples(), 0);
}

TEST_F(PulseSystemAudioCapturerTest, StartWithoutAServerFailsWithAReason)
{
    // The environment belongs to the whole process, so the old value is put back for later tests.
    // The check in between is an EXPECT, which does not return early and skip that.
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/keldra-pulse");
    PulseSystemAudioCapturer capturer;
    EXPECT_THROW(capturer.start(), SystemAudioError);
    qputenv("PULSE_SERVER", server);
    EXPECT_EQ(capturer.formatDiagnostics().value("aggregateFormat"), "no device");
}

TEST(SystemAudioCapturerReport, TurnsAWindowIntoTexts)
{
    using Window = SystemAudioCapturer::Window;
    struct Case {
        const char* name;
        Window window;
        QString dBFS, zeroPct, peak;
    };
    Window halfLevel;
    // The mean square is 1.0 / 4 = 0.25, and 10 * log10(0.25) is -6.02, shown as -6.0. One zero in
    // four samples is 25.0 percent.
    halfLevel.rawSamples = 4;
    halfLevel.rawSumSquares = 4 * 0.25;
    halfLevel.rawZeros = 1;
    halfLevel.rawPeak = 0.5f;
    // Samples were seen but hold no energy, which reads as -inf; a window without samples reads as
    // none.
    Window silent;
    silent.rawSamples = 3;
    silent.rawZeros = 3;
    const Case cases[] = {
        {"nothing seen", Window{}, "none", "none", "0.0000"},
        {"all zeros", silent, "-inf", "100.0", "0.0000"},
        {"constant half level", halfLevel, "-6.0", "25.0", "0.5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SystemAudioCapturer::Fields fields = SystemAudioCapturer::windowReportFields(c.window);
        EXPECT_EQ(fields.value("rawDBFS"), c.dBFS);
        EXPECT_EQ(fields.value("rawZeroPct"), c.zeroPct);
        EXPECT_EQ(fields.value("rawPeak"), c.peak);
    }

    // The mean square of the converted samples is 0.1 / 10 = 0.01, or -20.0 dB, and 5 zeros in 10
    // are 50.0 percent. The raw side has no samples, so its level and share are none while its
    // peak is still a number.
    Window counted;
    counted.ioBlocks = 12;
    counted.droppedBlocks = 1;
    counted.invalidHostTimes = 2;
    counted.sampleTimeJumps = 3;
    counted.converterErrors = 4;
    counted.convertedSamples = 10;
    counted.convertedZeros = 5;
    counted.convertedSumSquares = 10 * 0.01;
    EXPECT_EQ(SystemAudioCapturer::windowReportFields(counted),
              (SystemAudioCapturer::Fields{{"ioBlocks", "12"}, {"droppedBlocks", "1"}, {"invalidHostTimes", "2"},
                                           {"sampleTimeJumps", "3"}, {"converterErrors", "4"}, {"rawDBFS", "none"},
                                           {"rawZeroPct", "none"}, {"rawPeak", "0.0000"}, {"convertedDBFS", "-20.0"},
                                           {"convertedZeroPct", "50.0"}}));
}

// What the converter gives is clamped before it is scaled, so that full scale is symmetric and
// no overshoot wraps round.
TEST(SystemAudioCapturerReport, ConvertedSamplesBecomeSixteenBitsClampedAndTruncated)
{
    struct Case {
        float x;
        std::int16_t sample;
        double square;
    };
    // 0.5 * 32767 = 16383.5 loses its fraction, where rounding would give 16384. The squares are
    // those of the clamped value, so 1.5 counts as 1.0, and NaN comes out as the upper limit.
    // 0.00001 scales to 0.33, becomes 0 and so counts as a zero.
    const Case cases[] = {
        {1.0F, 32767, 1.0},       {-1.0F, -32767, 1.0},      {1.5F, 32767, 1.0},
        {-3.0F, -32767, 1.0},     {std::nanf(""), 32767, 1.0}, {0.5F, 16383, 0.25},
        {-0.5F, -16383, 0.25},    {0.00001F, 0, 0.00001 * 0.00001}, {0.0F, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const SystemAudioCapturer::PCM16 pcm = SystemAudioCapturer::pcm16(&c.x, 1);
        ASSERT_EQ(pcm.bytes.size(), 2);
        // The low byte has to be unsigned: 16383 is 0x3FFF, and 0xFF as a signed char would extend
        // to -1 and swamp the high byte.
        const auto lo = static_cast<unsigned char>(pcm.bytes[0]);
        const auto hi = static_cast<unsigned char>(pcm.bytes[1]);
        EXPECT_EQ(static_cast<std::int16_t>(lo | (hi << 8)), c.sample);
        EXPECT_EQ(pcm.zeros, c.sample == 0 ? 1 : 0);
        EXPECT_NEAR(pcm.sumSquares, c.square, 1e-9);
    }
}

} // namespace
} // namespace keldra
