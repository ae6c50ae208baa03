#include "audio/PulseSystemAudioCapturer.h"
#include "PulseTestServer.h"

#include <QTemporaryDir>

#include "support/OutputCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
}

namespace keldra {
namespace {

using namespace test;

// What onPCMData is handed.
struct SystemPCMLog {
    std::mutex lock;
    QByteArray pcm;
    std::uint64_t firstHostTime = 0;
    std::uint64_t lastHostTime = 0;
    std::atomic<int> calls{0};

    SystemAudioCapturer::PCMCallback callback()
    {
        return [this](QByteArrayView bytes, std::uint64_t hostTime) {
            std::lock_guard guard(lock);
            pcm.append(bytes);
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
        return std::count_if(samples, samples + pcm.size() / 2, [](std::int16_t s) { return std::abs(s) > 300; });
    }
};

class PulseSystemAudioCapturerTest : public ::testing::Test {
protected:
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
    const int callsAtInvalidate = log.calls;
    const QStringList first = output.lines().filter(QStringLiteral("[SystemAudioCapturer] First converted buffer: "));
    ASSERT_EQ(first.size(), 1);
    // The resampler holds back its first samples, so the first ratio is below the rate's.
    const QRegularExpressionMatch line = QRegularExpression(QStringLiteral(
        R"(^\[SystemAudioCapturer\] First converted buffer: (\d+) bytes \((\d+) frames from (\d+) input frames, ratio=(\d\.\d{3})\)$)"))
                                            .match(first[0]);
    ASSERT_TRUE(line.hasMatch()) << first[0].toStdString();
    EXPECT_EQ(line.captured(1).toInt(), 2 * line.captured(2).toInt());
    EXPECT_NEAR(line.captured(4).toDouble(), line.captured(2).toDouble() / line.captured(3).toDouble(), 0.0005);

    EXPECT_GT(log.loudSamples(), 1000);
    EXPECT_GT(log.firstHostTime, 0u);
    EXPECT_GE(log.lastHostTime, log.firstHostTime);
    // One 16 kHz sample for every 44.1 kHz stereo frame heard, at that rate's ratio.
    const SystemAudioCapturer::Window window = capturer.takeWindow();
    const double frames = double(window.rawSamples) / 2;
    EXPECT_EQ(window.convertedSamples, log.pcm.size() / 2);
    EXPECT_NEAR(double(window.convertedSamples), frames * 16000 / 44100, frames * 0.01);

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(log.calls, callsAtInvalidate);

    // A capturer starts again after invalidation, with new audio.
    capturer.start();
    speakInto(QStringLiteral("keldra_speakers"), QStringLiteral("Again."));
    capturer.invalidate();
    EXPECT_GT(log.calls, callsAtInvalidate);
}

TEST_F(PulseSystemAudioCapturerTest, WindowsCountWhatCameSinceTheLastOne)
{
    PulseSystemAudioCapturer capturer;
    SystemPCMLog log;
    capturer.setOnPCMData(log.callback());
    capturer.start();
    speakInto(QStringLiteral("keldra_speakers"), QStringLiteral("Counting."));
    capturer.invalidate();

    const SystemAudioCapturer::Window first = capturer.takeWindow();
    EXPECT_GT(first.ioBlocks, 0);
    EXPECT_GT(first.rawSamples, 0);
    EXPECT_GT(first.rawPeak, 0.01f);
    EXPECT_EQ(first.convertedSamples, log.pcm.size() / 2);
    EXPECT_EQ(first.droppedBlocks, capturer.droppedIOBlockCount());

    const SystemAudioCapturer::Window second = capturer.takeWindow();
    EXPECT_EQ(second.ioBlocks, 0);
    EXPECT_EQ(second.rawSamples, 0);
    EXPECT_EQ(second.convertedSamples, 0);
}

TEST_F(PulseSystemAudioCapturerTest, DescribesTheMonitorWhileItRuns)
{
    PulseSystemAudioCapturer capturer;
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
    EXPECT_FALSE(capturer.saveRawTapClip(path));
    EXPECT_FALSE(QFile::exists(path));

    capturer.start();
    speakInto(QStringLiteral("keldra_speakers"), QStringLiteral("Keep this."));
    capturer.invalidate();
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
    while (av_read_frame(file, packet) == 0) {
        bytes += packet->size;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&file);
    EXPECT_GT(bytes, 44100 * 8 / 2); // more than half a second of the spoken words
}

// The server would move a stream whose sink went away to the default source, the microphone,
// which would then be recorded a second time as system audio.
TEST_F(PulseSystemAudioCapturerTest, NeverRecordsTheMicrophoneWhenItsOutputGoes)
{
    bool loaded = false;
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=keldra_headphones")}, &loaded).trimmed();
    ASSERT_TRUE(loaded);
    pactl({QStringLiteral("set-default-sink"), QStringLiteral("keldra_headphones")});
    PulseSystemAudioCapturer capturer;
    SystemPCMLog log;
    capturer.setOnPCMData(log.callback());
    capturer.start();
    pactl({QStringLiteral("set-default-sink"), QStringLiteral("keldra_speakers")});
    pactl({QStringLiteral("unload-module"), module});

    speakInto(QStringLiteral("keldra_mic_feed"), QStringLiteral("Only the microphone hears this."));
    capturer.invalidate();
    EXPECT_EQ(log.loudSamples(), 0);
}

TEST_F(PulseSystemAudioCapturerTest, StartWithoutAServerFailsWithAReason)
{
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
    halfLevel.rawSamples = 4;
    halfLevel.rawSumSquares = 4 * 0.25;
    halfLevel.rawZeros = 1;
    halfLevel.rawPeak = 0.5f;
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

} // namespace
} // namespace keldra
