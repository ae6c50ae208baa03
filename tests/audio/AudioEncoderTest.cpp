/*
 * Encodes generated WAV files to M4A and reads the results back through libavformat, so the checks
 * rest on the real container and not on the encoder's own report. On success the M4A takes the
 * WAV's place. On failure the WAV must stay, no partial output may be left, and the error type
 * must tell whether the file layer or the encoder gave up. Failures are tried through both the
 * blocking and the background call, which must agree. The bit rate choice is checked by itself, as
 * a pure function.
 */
#include "audio/AudioEncoder.h"
#include "audio/AudioEncoderError.h"
#include "platform/AudioFileError.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

extern "C" {
#include <libavformat/avformat.h>
}

namespace keldra {
namespace {

struct WavShape {
    int sampleRate;
    int channels;
    bool floatSamples;
    double seconds;
    // The size fields as a writer leaves them past 4 GiB: saturated at 32 bits.
    bool saturatedSizes = false;
};

// The argument's type sets the number of bytes written, which is why callers cast each header
// field to quint16 or quint32.
void appendLE(QByteArray& bytes, auto value)
{
    const auto little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// A 440 Hz sine as a WAV file: 16-bit integer or 32-bit float samples.
QByteArray sineWav(const WavShape& shape)
{
    // Truncates to whole frames. With 0.0 seconds the result is a valid header and no audio, which
    // the empty-file case uses.
    const int frames = static_cast<int>(shape.sampleRate * shape.seconds);
    const int sampleBytes = shape.floatSamples ? 4 : 2;
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * 440 * i / shape.sampleRate);
        // All channels of a frame carry the same sample, interleaved as WAV requires.
        for (int c = 0; c < shape.channels; ++c) {
            if (shape.floatSamples)
                appendLE(data, static_cast<float>(value));
            else
                appendLE(data, static_cast<qint16>(value * 32767));
        }
    }
    QByteArray wav("RIFF");
    appendLE(wav, shape.saturatedSizes ? quint32(0xFFFFFFFF) : quint32(36 + data.size()));
    wav += "WAVEfmt ";
    appendLE(wav, quint32(16));
    // WAV format codes: 3 is IEEE float, 1 is integer PCM.
    appendLE(wav, quint16(shape.floatSamples ? 3 : 1));
    appendLE(wav, quint16(shape.channels));
    appendLE(wav, quint32(shape.sampleRate));
    // Bytes per second: 48000 Hz x 2 channels x 4-byte floats is 384000.
    appendLE(wav, quint32(shape.sampleRate * shape.channels * sampleBytes));
    appendLE(wav, quint16(shape.channels * sampleBytes));
    appendLE(wav, quint16(sampleBytes * 8));
    wav += "data";
    appendLE(wav, shape.saturatedSizes ? quint32(0xFFFFFFFF) : quint32(data.size()));
    return wav + data;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

struct ReadBack {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
    std::int64_t bitRate = 0;
};

// Opens the file and copies out the properties of its single stream. If the file cannot be opened,
// or does not hold exactly one stream, the defaults come back and the caller's codec check fails.
ReadBack readBack(const QString& path)
{
    AVFormatContext* format = nullptr;
    ReadBack read;
    // Nothing to free here: avformat_open_input releases the context itself when it fails.
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return read;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
        const AVStream* stream = format->streams[0];
        read.codec = stream->codecpar->codec_id;
        read.sampleRate = stream->codecpar->sample_rate;
        read.channels = stream->codecpar->ch_layout.nb_channels;
        // The duration counts ticks of the stream's time base: 48000 ticks of 1/16000 s are 3 s.
        read.seconds = stream->duration * av_q2d(stream->time_base);
        read.bitRate = stream->codecpar->bit_rate;
    }
    avformat_close_input(&format);
    return read;
}

TEST(AudioEncoderTest, EncodesAWavIntoAnM4aBesideItAndRemovesTheWav)
{
    const WavShape cases[] = {
        {16000, 1, false, 3.0}, // the mixed recording
        {48000, 2, true, 2.0},  // the two-channel source file
        {16000, 1, false, 1.5, true},
    };
    for (const WavShape& shape : cases) {
        SCOPED_TRACE(shape.channels);
        QTemporaryDir dir;
        const QString wav = writeFile(dir, QStringLiteral("take.one.wav"), sineWav(shape));
        test::OutputCapture output;

        const QUrl m4a = test::runTask(AudioEncoder::encodeM4A(QUrl::fromLocalFile(wav)));

        // Just the last suffix is replaced; the dot inside "take.one" stays.
        EXPECT_EQ(m4a.toLocalFile(), dir.filePath(QStringLiteral("take.one.m4a")));
        EXPECT_FALSE(QFile::exists(wav));
        const ReadBack read = readBack(m4a.toLocalFile());
        EXPECT_EQ(read.codec, AV_CODEC_ID_AAC);
        EXPECT_EQ(read.sampleRate, shape.sampleRate);
        EXPECT_EQ(read.channels, shape.channels);
        // The third shape claims about 4 GiB of data in its header but holds 1.5 s, so the length
        // must come from the audio that is really there. The tolerance allows for AAC working in
        // whole packets.
        EXPECT_NEAR(read.seconds, shape.seconds, 0.05);
        EXPECT_GT(read.bitRate, 0);
        // At most 48000 bits a second per channel, with a tenth to spare: 52800 for mono and
        // 105600 for stereo.
        EXPECT_LE(read.bitRate, shape.channels * 48000 * 1.1);
        // The same truncation as in sineWav, so the logged count must match exactly: 48000, 96000
        // and 24000 frames.
        const auto frames = static_cast<int>(shape.sampleRate * shape.seconds);
        EXPECT_EQ(output.linesStartingWith(QStringLiteral("[AudioEncoder] ")),
                  QStringList{QStringLiteral("[AudioEncoder] Encoded %1 frames to M4A (take.one.m4a)")
                                  .arg(frames)});
    }
}

// The error a failed encode threw: its message, and whether the file layer or the encoder threw.
struct Failure {
    QString message;
    bool fromFileLayer = false;
};

// The background encode must hand over the same error as the blocking one.
Failure encodeFailure(const QString& wav, bool inBackground = false)
{
    try {
        if (inBackground)
            test::runTask(AudioEncoder::encodeM4A(QUrl::fromLocalFile(wav)));
        else
            AudioEncoder::encodeM4ABlocking(QUrl::fromLocalFile(wav));
    } catch (const AudioFileError& error) {
        return {error.userMessage(), true};
    } catch (const AudioEncoderError& error) {
        return {error.userMessage(), false};
    }
    return {};
}

TEST(AudioEncoderTest, AMissingBrokenOrEmptyWavFailsClearlyAndWritesNothing)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;
        QString messageStart;
        bool fromFileLayer;
    };
    // A complete header with a data size of zero: the file opens normally, so it is the encoder
    // that has to refuse it.
    const QByteArray silent = sineWav({16000, 1, false, 0.0});
    // Each row gives the file's bytes, or nullopt for no file, and the error expected. The
    // truncated header stops after 20 bytes, right behind the fmt chunk's size field.
    const Case cases[] = {
        {"missing", std::nullopt, QStringLiteral("Could not open the audio file for reading ("), true},
        {"not a WAV", QByteArray("plain text, no audio here"),
         QStringLiteral("Could not open the audio file for reading ("), true},
        {"truncated header", sineWav({16000, 1, false, 1.0}).left(20),
         QStringLiteral("Could not open the audio file for reading ("), true},
        {"no frames", silent, QStringLiteral("Source WAV file is empty"), false},
        {"more channels than AAC takes", sineWav({16000, 9, false, 0.5}),
         QStringLiteral("Failed to create AAC output format"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("take.wav"));
        if (c.bytes)
            writeFile(dir, QStringLiteral("take.wav"), *c.bytes);

        // Both runs use the same file, so the second also relies on the first having left the WAV
        // in place.
        for (const bool inBackground : {false, true}) {
            const Failure failure = encodeFailure(wav, inBackground);
            EXPECT_TRUE(failure.message.startsWith(c.messageStart)) << failure.message.toStdString();
            EXPECT_EQ(failure.fromFileLayer, c.fromFileLayer);
        }
        EXPECT_EQ(QFile::exists(wav), c.bytes.has_value());
        // The WAV may be the single file in the folder; a half-written M4A would raise the count.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
                  c.bytes ? 1 : 0);
    }
}

TEST(AudioEncoderTest, AnOutputThatCannotBeCreatedKeepsTheWav)
{
    QTemporaryDir dir;
    const QString wav = writeFile(dir, QStringLiteral("take.wav"), sineWav({16000, 1, false, 1.0}));
    // A folder that already has the output's name makes creating the file fail, while the WAV
    // itself is fine.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("take.m4a")));

    const Failure failure = encodeFailure(wav);

    EXPECT_TRUE(failure.fromFileLayer);
    EXPECT_TRUE(failure.message.startsWith(QStringLiteral("Could not create the audio file (")))
        << failure.message.toStdString();
    EXPECT_TRUE(QFile::exists(wav));
}

TEST(AudioEncoderTest, BitRateIsTheHighestOfferedUpTo48kPerChannel)
{
    struct Case {
        std::uint32_t channels;
        double sampleRate;
        std::int64_t bitRate;
    };
    // The target is 48000 per channel: six channels ask for 288000 and get 256000. AAC allows 6144
    // bits per channel in a frame of 1024 samples, so at 7350 Hz the ceiling is 6144 x 7350 / 1024
    // = 44100, and 40000 is the next rate below. Zero channels count as one, and a sample rate of
    // zero or NaN sets no ceiling.
    const Case cases[] = {
        {1, 16000, 48000},  {2, 16000, 96000},   {2, 48000, 96000},
        {6, 48000, 256000}, // 288,000 is not offered: the next below
        {1, 7350, 40000},   // the encoder's ceiling, 44,100, is below the target
        {0, 16000, 48000},  {1, std::nan(""), 48000}, {1, 0, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.sampleRate);
        EXPECT_EQ(AudioEncoder::aacBitRate(c.channels, c.sampleRate), c.bitRate);
    }
}

} // namespace
} // namespace keldra
