/*
 * Writes WAV files in the states a recording can leave them in, runs RecordingFile::repair() on
 * them and compares the outcome and the bytes on disk. Intact headers come from
 * AudioChunkProcessor::wavHeader(), and the tests then alter single fields or cut the file short.
 * One test lets a live AudioChunkProcessor hold the file, to see repair refuse it until the
 * recording has stopped.
 */
#include "audio/AudioChunkProcessor.h"
#include "audio/RecordingFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <future>

namespace keldra {
namespace {

constexpr qsizetype headerBytes = AudioChunkProcessor::wavHeaderSize;

// A ramp that wraps round in 16 bits, so neighbouring samples differ and a shifted or lost byte
// shows when files are compared.
QByteArray tone(qsizetype samples)
{
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < samples; ++i)
        qToLittleEndian(static_cast<qint16>(i * 11), bytes.data() + 2 * i);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, just like an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads four bytes without a range check, so the caller needs at + 4 to lie within the data.
quint32 field(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

// As a killed recording leaves its file: all its audio behind a header that counts none of it, and
// half a sample written last.
TEST(RecordingFileTest, RepairCountsTheWholeFramesTheFileHolds)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording-A.wav"));
    // 48000 samples at 16 kHz are 3 seconds and 96000 bytes.
    const QByteArray pcm = tone(16000 * 3);
    ASSERT_TRUE(writeFile(path, AudioChunkProcessor::wavHeader(1, 16000, 0) + pcm + QByteArray(1, '\x7f')));

    const RecordingFile::Repair repair = RecordingFile::repair(path);

    EXPECT_EQ(repair.outcome, RecordingFile::Outcome::repaired);
    EXPECT_DOUBLE_EQ(repair.seconds, 3.0);
    const QByteArray repaired = readFile(path);
    // The odd last byte is gone: the file has to end on a whole sample, and the header has to
    // count what is left.
    EXPECT_EQ(repaired, AudioChunkProcessor::wavHeader(1, 16000, pcm.size()) + pcm);
    EXPECT_EQ(field(repaired, 40), 96000u);
    // The size at offset 4 leaves out the first 8 of the 44 header bytes: 96000 + 36.
    EXPECT_EQ(field(repaired, 4), 96036u);
}

// A recording under way holds its file: it is not repaired under the writer's feet.
TEST(RecordingFileTest, AFileARecordingStillWritesIsLeftAlone)
{
    QTemporaryDir folder;
    AudioChunkProcessor processor(1, 16000, 10);
    const QString path = processor.startRecording(folder.path());
    processor.process(tone(1600), [](std::vector<AudioChunkProcessor::AudioChunkPayload>, float) {});
    processor.chunkDurationSeconds(); // returns once the block is written
    const QByteArray written = readFile(path);

    EXPECT_EQ(RecordingFile::repair(path).outcome, RecordingFile::Outcome::inUse);
    EXPECT_EQ(readFile(path), written) << "left as it was";

    std::promise<void> stopped;
    processor.stop(0, [&](AudioChunkProcessor::StopResult) { stopped.set_value(); });
    // stop() reports through its callback, so the test waits for that before it tries again. The
    // same file can then be repaired, which shows that the running recording was what held it.
    stopped.get_future().get();
    EXPECT_EQ(RecordingFile::repair(path).outcome, RecordingFile::Outcome::repaired);
}

TEST(RecordingFileTest, OnlyPcmWavFilesAreRepaired)
{
    QByteArray eightBit = AudioChunkProcessor::wavHeader(1, 16000, 0) + tone(100);
    // Offset 34 holds the bits per sample and offset 24, below, the sample rate; the rest of each
    // header stays valid, so one field alone decides the case.
    qToLittleEndian<quint16>(8, eightBit.data() + 34);
    QByteArray noRate = AudioChunkProcessor::wavHeader(1, 16000, 0) + tone(100);
    qToLittleEndian<quint32>(0, noRate.data() + 24);
    const std::pair<const char*, QByteArray> cases[] = {
        {"shorter than a header", AudioChunkProcessor::wavHeader(1, 16000, 0).first(40)},
        {"not RIFF", QByteArray("RIFX") + AudioChunkProcessor::wavHeader(1, 16000, 0).mid(4) + tone(100)},
        {"8-bit samples", eightBit},
        {"no sample rate", noRate},
    };
    QTemporaryDir folder;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(writeFile(path, bytes));
        EXPECT_EQ(RecordingFile::repair(path).outcome, RecordingFile::Outcome::unreadable);
        // A refused file has to keep its bytes exactly, since it may not be a recording at all.
        EXPECT_EQ(readFile(path), bytes);
    }
    EXPECT_EQ(RecordingFile::repair(folder.filePath(QStringLiteral("missing.wav"))).outcome,
              RecordingFile::Outcome::unreadable);
}

} // namespace
} // namespace keldra
