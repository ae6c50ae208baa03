/*
 * Drives the chunk processor with synthetic 16 kHz mono audio and compares what it hands out, and
 * what it leaves on disk, byte for byte with what went in. A small harness starts it in a
 * temporary folder, feeds blocks, gathers the asynchronous completions under a lock and turns stop
 * into a blocking call. Tests must settle or stop before they read results or the file, since
 * processing runs on a queue. The rest covers the static helpers for levels, header sizes and the
 * recordings folder, which need no recording.
 */
#include "FileSizeLimit.h"

#include "audio/AudioChunkProcessor.h"
#include "audio/RecordingFileError.h"
#include "core/AppStorageRoots.h"
#include "support/OutputCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace keldra {
namespace {

using Payload = AudioChunkProcessor::AudioChunkPayload;

constexpr qsizetype headerSize = AudioChunkProcessor::wavHeaderSize;

// 16-bit little-endian PCM: a ramp that wraps, so that any misplaced byte shows.
QByteArray ramp(qsizetype samples, qsizetype first = 0)
{
    // Left uninitialised because the loop writes both bytes of each sample. The ramp climbs by 7:
    // sample 4681 is 32767 and sample 4682 wraps to -32762. Passing first continues a ramp, so
    // ramp(8000, 16000) equals the last 8000 samples of ramp(24000).
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < samples; ++i)
        qToLittleEndian(static_cast<qint16>((first + i) * 7), bytes.data() + 2 * i);
    return bytes;
}

QByteArray samplesOf(std::initializer_list<qint16> values)
{
    QByteArray bytes;
    for (const qint16 value : values) {
        char raw[2];
        qToLittleEndian(value, raw);
        bytes.append(raw, 2);
    }
    return bytes;
}

QByteArray repeated(qsizetype count, std::initializer_list<qint16> pattern)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < count; ++i)
        bytes += samplesOf(pattern);
    return bytes;
}

// The fields are grouped by type, not in file order; readHeader's initialiser list must follow
// this order.
struct WavHeader {
    QByteArray riff, wave, fmt, data;
    quint32 riffSize, fmtSize, sampleRate, byteRate, dataSize;
    quint16 format, channels, blockAlign, bitsPerSample;
};

// Reads the fixed layout with a 16-byte fmt chunk, which puts the data tag at 36 and its size at
// 40. The caller must make sure that at least 44 bytes are there, since the integers are read
// straight from memory.
WavHeader readHeader(const QByteArray& wav)
{
    const auto* at = reinterpret_cast<const uchar*>(wav.constData());
    return {wav.mid(0, 4), wav.mid(8, 4), wav.mid(12, 4), wav.mid(36, 4), qFromLittleEndian<quint32>(at + 4),
        qFromLittleEndian<quint32>(at + 16), qFromLittleEndian<quint32>(at + 24), qFromLittleEndian<quint32>(at + 28),
        qFromLittleEndian<quint32>(at + 40), qFromLittleEndian<quint16>(at + 20), qFromLittleEndian<quint16>(at + 22),
        qFromLittleEndian<quint16>(at + 32), qFromLittleEndian<quint16>(at + 34)};
}

// A 16 kHz mono WAV holding exactly `pcm`.
void expectWav(const QByteArray& wav, const QByteArray& pcm)
{
    // Returns from this helper before the header is read from too few bytes; an unreadable file
    // arrives here as an empty array and fails this way.
    ASSERT_GE(wav.size(), headerSize);
    const WavHeader header = readHeader(wav);
    EXPECT_EQ(header.riff, "RIFF");
    EXPECT_EQ(header.wave, "WAVE");
    EXPECT_EQ(header.fmt, "fmt ");
    EXPECT_EQ(header.data, "data");
    EXPECT_EQ(header.fmtSize, 16u);
    EXPECT_EQ(header.format, 1u);
    EXPECT_EQ(header.channels, 1u);
    EXPECT_EQ(header.sampleRate, 16000u);
    // 16000 samples a second x 1 channel x 2 bytes.
    EXPECT_EQ(header.byteRate, 32000u);
    EXPECT_EQ(header.blockAlign, 2u);
    EXPECT_EQ(header.bitsPerSample, 16u);
    EXPECT_EQ(header.dataSize, static_cast<quint32>(pcm.size()));
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36, plus the
    // audio.
    EXPECT_EQ(header.riffSize, static_cast<quint32>(pcm.size() + 36));
    // Compared inside EXPECT_TRUE so that a mismatch prints a short message and not hundreds of
    // thousands of bytes.
    EXPECT_TRUE(wav.mid(headerSize) == pcm) << "PCM differs";
}

QByteArray pcmOf(const Payload& payload)
{
    return payload.wavData.mid(headerSize);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The recorder's processor in a private folder, with what its completions delivered.
class Recording {
public:
    explicit Recording(double chunkSeconds = 10)
        : processor(1, 16000, chunkSeconds)
    {
    }

    QString start() { return processor.startRecording(folder.path()); }

    // One completion is stored per block, even if no chunk was cut. The lock is needed because the
    // completion runs on the processor's queue while the test thread may be reading.
    void feed(const QByteArray& block)
    {
        processor.process(block, [this](std::vector<Payload> chunks, float level) {
            const std::lock_guard lock(mutex);
            completions.push_back({std::move(chunks), level});
        });
    }

    // A synchronous hop onto the queue returns after everything queued before it ran.
    void settle() { processor.chunkDurationSeconds(); }

    // Waits for the completion and returns its result. Chunks cut earlier have come through feed's
    // completions; the result holds just the remainder and the file path.
    AudioChunkProcessor::StopResult stop(double endTime = 0)
    {
        std::promise<AudioChunkProcessor::StopResult> result;
        processor.stop(endTime, [&result](AudioChunkProcessor::StopResult r) { result.set_value(std::move(r)); });
        return result.get_future().get();
    }

    // Joins the chunks of all completions in the order they arrived. It does not wait for queued
    // blocks, so call settle or stop first.
    std::vector<Payload> chunks() const
    {
        const std::lock_guard lock(mutex);
        std::vector<Payload> all;
        for (const auto& completion : completions)
            all.insert(all.end(), completion.chunks.begin(), completion.chunks.end());
        return all;
    }

    struct Completion {
        std::vector<Payload> chunks;
        float level;
    };

    QTemporaryDir folder;
    AudioChunkProcessor processor;
    // Mutable so that the const reader chunks() can lock it.
    mutable std::mutex mutex;
    std::vector<Completion> completions;
};

// 25.5 s of audio in blocks of each size: two whole chunks, then half a second... and 5 s pending.
TEST(AudioChunkProcessorTest, CutsTenSecondChunksAcrossAnyBlockSize)
{
    constexpr qsizetype total = 408000; // 25.5 s
    const QByteArray stream = ramp(total);
    // The sizes cover blocks that divide a chunk evenly, ones that straddle its end (7, 1024), one
    // that is exactly a chunk, and ones that complete two chunks at once (333333 and the whole
    // stream, both above 320000).
    for (const qsizetype blockSamples : std::initializer_list<qsizetype>{160, 1024, 1600, 7, 160000, 333333, total}) {
        SCOPED_TRACE(blockSamples);
        Recording recording;
        const QString path = recording.start();
        qsizetype blocks = 0;
        // Counts in samples while mid takes bytes, hence the factor 2. The last block may be
        // short, as mid stops at the end of the stream.
        for (qsizetype at = 0; at < total; at += blockSamples, ++blocks)
            recording.feed(stream.mid(at * 2, blockSamples * 2));
        recording.settle();
        EXPECT_EQ(static_cast<qsizetype>(recording.completions.size()), blocks);

        const std::vector<Payload> chunks = recording.chunks();
        ASSERT_EQ(chunks.size(), 2u);
        for (std::int64_t i = 0; i < 2; ++i) {
            EXPECT_EQ(chunks[i].index, i);
            EXPECT_EQ(chunks[i].start, 10.0 * i);
            EXPECT_EQ(chunks[i].end, 10.0 * i + 10);
            // A ten-second chunk is 160000 samples, or 320000 bytes, so chunk 1 covers bytes
            // 320000 to 639999.
            expectWav(chunks[i].wavData, stream.mid(i * 320000, 320000));
        }

        const auto result = recording.stop(25.5);
        ASSERT_EQ(result.finalChunks.size(), 1u);
        const Payload& last = result.finalChunks[0];
        EXPECT_EQ(last.index, 2);
        EXPECT_EQ(last.start, 20.0);
        EXPECT_EQ(last.end, 25.5);
        // The remainder starts at 20 s, byte 640000, and holds 5.5 s or 88000 samples.
        expectWav(last.wavData, stream.mid(640000));
        EXPECT_EQ(result.fileURL, path);
        expectWav(fileBytes(path), stream);
    }
}

// A crash may end the recording at any moment: with every chunk the file on disk is a whole WAV of
// all the audio so far, read while the recording goes on.
TEST(AudioChunkProcessorTest, TheFileIsAWholeWavAfterEveryChunk)
{
    const QByteArray stream = ramp(16000 * 25);
    Recording recording;
    const QString path = recording.start();
    qsizetype fed = 0;
    // Chunk ends in samples, at 10 s and 20 s. fed carries over between passes, so each adds 100
    // blocks of 1600 samples and the file is compared with everything fed since the start.
    for (const qsizetype chunkEnd : {160000, 320000}) {
        for (; fed < chunkEnd; fed += 1600)
            recording.feed(stream.mid(fed * 2, 3200));
        recording.settle();
        ASSERT_EQ(recording.chunks().size(), static_cast<std::size_t>(chunkEnd / 160000));
        expectWav(fileBytes(path), stream.first(fed * 2));
    }
    recording.stop();
}

// Long before the first chunk is cut, the file is a whole WAV of every block that reached it once
// a second has passed: a kill in the first seconds keeps them.
TEST(AudioChunkProcessorTest, TheFileIsAWholeWavOfTheFirstSecondsBeforeAnyChunk)
{
    const QByteArray stream = ramp(16000 * 4);
    Recording recording;
    const QString path = recording.start();
    qsizetype fed = 0;
    // Each pass ends with the block that completes another second. With 333 samples that takes 49
    // blocks, 16317 samples, so fed ends at 48317: about 3 s, well short of a ten-second chunk.
    for (const qsizetype blockSamples : {1600, 4000, 333}) {
        SCOPED_TRACE(blockSamples);
        for (const qsizetype end = fed + 16000; fed < end; fed += blockSamples)
            recording.feed(stream.mid(fed * 2, blockSamples * 2));
        recording.settle();
        EXPECT_TRUE(recording.chunks().empty());
        expectWav(fileBytes(path), stream.first(fed * 2));
    }
    recording.stop();
}

// The last chunk ends at the recorder's end time, which may run ahead of the audio that reached
// the processor or lag behind the chunk's start; the file still holds exactly the audio.
TEST(AudioChunkProcessorTest, StopEndsTheLastChunkAtTheEndTimeButNeverBeforeItsStart)
{
    struct Case {
        double endTime;
        double expectedEnd;
    };
    // The last chunk starts at 30 s. An end time of 25 is raised to 30, while 31.5 and 32 are
    // taken as given, even though the audio stops at 31.5.
    for (const Case& c : {Case{31.5, 31.5}, Case{25, 30}, Case{32, 32}}) {
        SCOPED_TRACE(c.endTime);
        Recording recording;
        const QString path = recording.start();
        // One block of 31.5 s: three whole chunks are cut at once and 1.5 s stays pending for
        // stop.
        recording.feed(ramp(16000 * 31 + 8000));
        const auto result = recording.stop(c.endTime);
        EXPECT_EQ(recording.chunks().size(), 3u);
        ASSERT_EQ(result.finalChunks.size(), 1u);
        EXPECT_EQ(result.finalChunks[0].index, 3);
        EXPECT_EQ(result.finalChunks[0].start, 30.0);
        EXPECT_EQ(result.finalChunks[0].end, c.expectedEnd);
        expectWav(result.finalChunks[0].wavData, ramp(16000 * 31 + 8000).mid(16000 * 30 * 2));
        EXPECT_EQ(fileBytes(path).size() - headerSize, (16000 * 31 + 8000) * 2);
    }
}

TEST(AudioChunkProcessorTest, OnlyBlocksBetweenStartAndStopCount)
{
    Recording recording;
    // Fed before the start, so it must leave neither a completion nor audio behind.
    recording.feed(ramp(100));
    const auto before = recording.stop();
    EXPECT_TRUE(before.finalChunks.empty());
    EXPECT_EQ(before.fileURL, std::nullopt);

    const QString path = recording.start();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/recording-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.wav$"))
                    .match(path)
                    .hasMatch())
        << path.toStdString();
    // Qt's permission flags are hexadecimal digits, not octal: 0x0070 covers the group and 0x0007
    // all others.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0) << "readable by others";
    recording.feed({});
    recording.feed(ramp(10));
    EXPECT_TRUE(recording.stop().finalChunks.size() == 1);
    recording.feed(ramp(100));
    // A second stop has no audio left to deliver but still names the file of the recording that
    // ended.
    const auto after = recording.stop();
    EXPECT_TRUE(after.finalChunks.empty());
    EXPECT_EQ(after.fileURL, path);

    ASSERT_EQ(recording.completions.size(), 2u) << "one per block while recording, the empty one too";
    EXPECT_TRUE(recording.completions[0].chunks.empty());
    EXPECT_EQ(recording.completions[0].level, 0.0f);
    expectWav(fileBytes(path), ramp(10));
}

TEST(AudioChunkProcessorTest, ChunksAreAtLeastOneSecondLongAndFollowALaterSetting)
{
    // The requested 0.2 s is raised to the minimum of one second.
    Recording recording(0.2);
    EXPECT_EQ(recording.processor.chunkDurationSeconds(), 1.0);
    recording.start();
    recording.feed(ramp(16000 * 2));
    // The change must take effect after the block fed before it. Those 2 s have become two
    // one-second chunks; the next 3 s make a single chunk from 2.0 to 5.0, which is 48000 samples
    // or 96000 bytes.
    recording.processor.setChunkDurationSeconds(3);
    recording.feed(ramp(16000 * 3));
    recording.settle();
    const std::vector<Payload> chunks = recording.chunks();
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(pcmOf(chunks[1]).size(), 32000);
    EXPECT_EQ(chunks[2].start, 2.0);
    EXPECT_EQ(chunks[2].end, 5.0);
    EXPECT_EQ(pcmOf(chunks[2]).size(), 96000);
}

TEST(AudioChunkProcessorTest, StartFailsWithoutAFolderAndLeavesTheProcessorIdle)
{
    Recording recording;
    // The folder is missing, so no file can be created. The failed start must not count as
    // recording: the block fed next brings no completion and stop has nothing to deliver.
    EXPECT_THROW(recording.processor.startRecording(recording.folder.filePath(QStringLiteral("missing"))),
        RecordingFileError);
    recording.feed(ramp(100));
    EXPECT_TRUE(recording.stop().finalChunks.empty());
    EXPECT_TRUE(recording.completions.empty());
}

// The level is 3 x RMS / 32767, capped at 1: a lone 1000 gives about 0.092, while a lone -20000
// would give 1.83 and is cut to 1. In the last row visiting all 128 samples would give about 0.13;
// visiting every second one gives 0.18.
TEST(AudioChunkProcessorTest, LevelIsThreeTimesTheRmsOfAtMost127SampledValues)
{
    struct Case {
        const char* name;
        QByteArray pcm;
        float expected;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one byte", QByteArray(1, '\x7f'), 0},
        {"silence", QByteArray(3200, '\0'), 0},
        {"full-scale square wave", repeated(800, {32767, -32767}), 1},
        {"one sample", samplesOf({1000}), 3 * 1000 / 32767.0f},
        {"one loud sample, clipped", samplesOf({-20000}), 1},
        {"odd byte ignored", samplesOf({1000}) + '\x7f', 3 * 1000 / 32767.0f},
        // 128 samples: every second one is visited, so the zeros between are never seen.
        {"sampled every second value", repeated(64, {2000, 0}), 3 * 2000 / 32767.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AudioChunkProcessor::level(c.pcm), c.expected, 1e-6) << c.name;
}

TEST(AudioChunkProcessorTest, EachCompletionCarriesItsBlocksLevel)
{
    Recording recording;
    recording.start();
    recording.feed(repeated(800, {32767, -32767}));
    recording.feed(QByteArray(3200, '\0'));
    // Both completions must have run before the vector is read by index.
    recording.settle();
    ASSERT_EQ(recording.completions.size(), 2u);
    EXPECT_EQ(recording.completions[0].level, 1.0f);
    EXPECT_EQ(recording.completions[1].level, 0.0f);
}

TEST(AudioChunkProcessorTest, AWriteErrorIsLoggedOnceAndTheHeaderCountsOnlyWrittenAudio)
{
    test::OutputCapture output;
    Recording recording(1);
    const QString path = recording.start();
    {
        // Leaves room for 1000 bytes of audio, 500 samples, so the first block of 16000 bytes
        // already fails part way. The settle call belongs inside this scope, or the queued writes
        // could run after the limit's lifetime.
        const test::FileSizeLimit limit(headerSize + 1000);
        for (int i = 0; i < 3; ++i)
            recording.feed(ramp(8000, i * 8000));
        recording.settle();
    }
    const auto result = recording.stop();

    // Three blocks were fed past the limit, yet one line is expected.
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[AudioChunkProcessor] Writing")).size(), 1)
        << output.lines().join(u'\n').toStdString();
    // Stop ran outside the limit's scope, and the file must still hold just the first 500 samples:
    // audio added after the gap would give a file that skips.
    expectWav(fileBytes(path), ramp(500));
    // The chunks come from memory and lose nothing.
    ASSERT_EQ(recording.chunks().size(), 1u);
    expectWav(recording.chunks()[0].wavData, ramp(16000));
    ASSERT_EQ(result.finalChunks.size(), 1u);
    // Three half-second blocks are 24000 samples: one chunk of 16000 and a remainder of 8000 that
    // continues the ramp.
    expectWav(result.finalChunks[0].wavData, ramp(8000, 16000));
}

TEST(AudioChunkProcessorTest, HeaderSizesSaturateAtThirtyTwoBits)
{
    using Sizes = AudioChunkProcessor::WavSizes;
    constexpr quint32 most = 4294967259u; // 4 GiB less 37 bytes: the RIFF size is then 2^32 - 1
    // Each pair is the RIFF size and the data size. The rows step over the limit by one byte, then
    // go to 4 GiB and 5 GiB, where plain truncation to 32 bits would give 0 and 1 GiB instead of
    // the maximum.
    const std::pair<std::uint64_t, Sizes> cases[] = {
        {0, {36, 0}},
        {320000, {320036, 320000}},
        {most - 1, {4294967294u, most - 1}},
        {most, {4294967295u, most}},
        {std::uint64_t(most) + 1, {4294967295u, most}},
        {std::uint64_t(1) << 32, {4294967295u, most}},
        {std::uint64_t(5) << 30, {4294967295u, most}},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(AudioChunkProcessor::wavSizes(bytes), expected) << bytes;
}

TEST(AudioChunkProcessorTest, RecordingsFolderIsPerUserUnderTheCachesRoot)
{
    QTemporaryDir cache;
    const AppStorageRoots roots = AppStorageRoots::make(QStringLiteral("/unused"), cache.path(), QString());
    const QString base = cache.path() + QStringLiteral("/com.tovarine.ios/com.tovarine.ios/");

    // The folder is named by a UUID that must stay the same for a given user id, not by the id
    // itself. The call also creates the folder, as the next checks show; without a user id the
    // users level is left out.
    const QString user = AudioChunkProcessor::recordingsDirectory(roots, QString(), QStringLiteral("abc"));
    EXPECT_EQ(user, base + QStringLiteral("users/706790c6-92b7-9f05-078f-1885fd4f9c35/recordings"));
    EXPECT_TRUE(QFileInfo(user).isDir());
    EXPECT_EQ(QFileInfo(user).permissions() & 0x0077, 0) << "open to others";
    EXPECT_EQ(
        AudioChunkProcessor::recordingsDirectory(roots, QString(), std::nullopt), base + QStringLiteral("recordings"));
}

} // namespace
} // namespace keldra
