/*
 * Checks how an engine turns WAV chunks into text, using a model file that the pocketsphinx
 * library can load. The WAV reader is tested on its own with hand-built bytes. The engine tests
 * then start transcribe tasks and run each to its end with test::runTask before looking at text,
 * errors or collected words. The engine holds the loaded model and the words gathered so far, so
 * what one chunk does can show in the next.
 */
#include "SpeechFixture.h"

#include "speech/LocalWhisperTranscriptionEngine.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace keldra {
namespace {

using Case = TranscriptionError::Case;

TEST(LocalWhisperWavTest, ReadsTheDataChunkOnlyAndFailsWithoutOne)
{
    // Samples are little-endian: the bytes ff 7f read as 0x7fff, and 00 80 further down as 0x8000,
    // which is -32768 and scales to -1.0.
    const QByteArray one = QByteArray::fromHex("ff7f"); // 32767
    const QByteArray skipped = QByteArray("LIST") + QByteArray::fromHex("04000000") + "abcd";
    QByteArray oversized = test::wavOf(QByteArray::fromHex("0080") + one);
    // Byte 40 is the low byte of the data size in a 44-byte header. Both samples must still come
    // out, so the reader has to stop at the end of the bytes and not at the claimed size.
    oversized[40] = '\x10'; // "data" claims 16 bytes, 4 follow

    struct Row {
        const char* name;
        QByteArray wav;
        std::vector<float> samples;
        QString failure;
    };
    // The 24 zero bytes in "one sample" stand as three empty chunks of 8 bytes, which puts "data"
    // at 12 + 24 = 36 as in a plain header. "no marks" is 52 bytes long, so it fails on its marks
    // and not on its length.
    const Row rows[] = {
        {"header only", test::wavOf({}).left(44), {}, QStringLiteral("WAV data too short")},
        {"one sample", QByteArray("RIFF....WAVE") + QByteArray(24, '\0') + "data" + QByteArray::fromHex("02000000") + one,
         {32767.0F / 32768.0F}, {}},
        {"odd trailing byte", test::wavOf(one + "x"), {32767.0F / 32768.0F}, {}},
        {"other chunk skipped", test::wavOf(one, skipped), {32767.0F / 32768.0F}, {}},
        {"data size past the end", oversized, {-1.0F, 32767.0F / 32768.0F}, {}},
        {"no marks", QByteArray("RIFX....WAVE") + QByteArray(40, '\0'), {}, QStringLiteral("Not a valid WAV file")},
        {"no data chunk", QByteArray("RIFF....WAVE") + "fmt " + QByteArray::fromHex("10000000") + QByteArray(40, '\0'),
         {}, QStringLiteral("No data chunk found in WAV")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.failure.isEmpty()) {
            // Exact float comparison holds here: a 16-bit integer divided by 32768 has an exact
            // float value.
            EXPECT_EQ(LocalWhisperTranscriptionEngine::samplesFromWav(row.wav), row.samples);
            continue;
        }
        try {
            LocalWhisperTranscriptionEngine::samplesFromWav(row.wav);
            ADD_FAILURE() << "no failure";
        } catch (const TranscriptionError& error) {
            EXPECT_EQ(error.errorCase(), Case::engineFailure);
            EXPECT_EQ(error.message(), row.failure);
        }
    }
}

// Members are built in the order written, so dir has to stay above modelPath, which writes its
// file into that folder.
class LocalWhisperTranscriptionEngineTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString modelPath = test::writeSphinxModel(dir.path());
    std::vector<QByteArray> chunks = test::spokenChunks(3.0);
};

TEST_F(LocalWhisperTranscriptionEngineTest, ChunksInFlightAtOnceAreDecodedOneByOneWithTheirWordsKept)
{
    // A separate engine gives the expected texts one chunk at a time, so its words cannot mix with
    // those of the engine under test.
    LocalWhisperTranscriptionEngine alone(modelPath);
    std::vector<QString> sequential;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        sequential.push_back(test::runTask(alone.transcribe(chunks[i], std::int64_t(i), 3.0 * double(i), 0.0)));
    }

    LocalWhisperTranscriptionEngine engine(modelPath);
    // 32000 zero bytes are 16000 samples, the one second from 6.0 to 7.0 passed below.
    const QByteArray silence = test::wavOf(QByteArray(32000, '\0'));
    // Started together, finishing in whatever order: the last chunk is given first.
    std::vector<QCoro::Task<QString>> running;
    running.push_back(engine.transcribe(chunks[2], 5, 12.3456, 15.0));
    running.push_back(engine.transcribe(chunks[0], 0, 0.0, 3.0));
    running.push_back(engine.transcribe(silence, 2, 6.0, 7.0, {}));
    // A coroutine task can only be moved, so each is handed over once. All three must finish
    // before the words are read.
    EXPECT_EQ(test::runTask(std::move(running[0])), sequential[2]);
    EXPECT_EQ(test::runTask(std::move(running[1])), sequential[0]);
    EXPECT_EQ(test::runTask(std::move(running[2])), QString());

    const std::vector<SourceChunkWords> words = engine.collectedWords();
    // Silence leaves no entry. The entries are ordered by chunk number and not by start: 0 comes
    // before 5, though 5 was given first.
    ASSERT_EQ(words.size(), 2U);
    EXPECT_EQ(words[0].chunkId, QStringLiteral("chunk-0"));
    EXPECT_EQ(words[0].chunkStartMs, 0);
    EXPECT_EQ(words[1].chunkId, QStringLiteral("chunk-5"));
    // 12.3456 s is 12345.6 ms, rounded to the nearest and not cut off.
    EXPECT_EQ(words[1].chunkStartMs, 12346);
    for (const SourceChunkWords& chunk : words) {
        EXPECT_EQ(chunk.granularity, QStringLiteral("word"));
        ASSERT_FALSE(chunk.words.empty());
        // Starts again at zero for each chunk, as word times count from the start of their own
        // chunk.
        qint64 previousEnd = 0;
        for (const SourceTimedWord& word : chunk.words) {
            EXPECT_GE(word.startMs, previousEnd) << word.text.toStdString();
            EXPECT_LE(word.endMs, 3100) << "times stay relative to the chunk";
            EXPECT_EQ(word.seg, 0);
            previousEnd = word.endMs;
        }
    }
}

TEST_F(LocalWhisperTranscriptionEngineTest, AModelLoadedOnceOutlivesItsFileAndAMissingOneFailsEveryChunk)
{
    LocalWhisperTranscriptionEngine loaded(modelPath);
    const QString first = test::runTask(loaded.transcribe(chunks[0], 0, 0.0, 3.0));
    // If the file stayed, neither the loaded nor the missing model would be put to the test.
    ASSERT_TRUE(QFile::remove(modelPath));
    EXPECT_EQ(test::runTask(loaded.transcribe(chunks[0], 1, 3.0, 6.0)), first);

    LocalWhisperTranscriptionEngine missing(modelPath);
    // The second round shows that a failed chunk does not change how the next one fails.
    for (int i = 0; i < 2; ++i) {
        try {
            test::runTask(missing.transcribe(chunks[0], i, 0.0, 3.0));
            ADD_FAILURE() << "chunk " << i << " did not fail";
        } catch (const TranscriptionError& error) {
            EXPECT_EQ(error.errorCase(), Case::modelNotDownloaded);
        }
    }
}

TEST_F(LocalWhisperTranscriptionEngineTest, AFailedLoadIsRetriedOnTheNextChunkWithTheLibrarysMessage)
{
    // The file exists but names a dictionary that does not, so the load itself fails and the case
    // is engineFailure, not modelNotDownloaded.
    const QString broken = dir.filePath(QStringLiteral("broken.bin"));
    {
        // The inner scope closes the file, so its text is written out before the engine opens it.
        QFile file(broken);
        file.open(QIODevice::WriteOnly);
        file.write("dict /nonexistent.dict\n");
    }
    LocalWhisperTranscriptionEngine engine(broken);
    try {
        test::runTask(engine.transcribe(chunks[0], 0, 0.0, 3.0));
        ADD_FAILURE() << "no failure";
    } catch (const TranscriptionError& error) {
        EXPECT_EQ(error.errorCase(), Case::engineFailure);
        EXPECT_EQ(error.message(), QStringLiteral("context init failed: dictionary missing: /nonexistent.dict"));
    }
    // Replaces the contents at the same path. The engine is the one that failed before, so any
    // text now means it loaded again.
    test::writeSphinxModel(dir.path(), QStringLiteral("broken.bin"));
    EXPECT_FALSE(test::runTask(engine.transcribe(chunks[0], 1, 3.0, 6.0)).isEmpty());
}

TEST_F(LocalWhisperTranscriptionEngineTest, ChunksStillQueuedWhenTheEngineGoesReturnNothing)
{
    auto engine = std::make_unique<LocalWhisperTranscriptionEngine>(modelPath);
    std::vector<QCoro::Task<QString>> running;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        running.push_back(engine->transcribe(chunks[i], std::int64_t(i), 3.0 * double(i), 0.0));
    }
    // The tasks outlive their engine here, and each must still finish, with an empty text.
    engine.reset();
    // The first may have started before the release; those behind it had not.
    for (std::size_t i = 1; i < running.size(); ++i) {
        EXPECT_EQ(test::runTask(std::move(running[i])), QString()) << i;
    }
}

} // namespace
} // namespace keldra
