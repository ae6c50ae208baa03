/*
 * Runs the speech engine on real WAV bytes and checks both the text and the files it leaves
 * behind. The fixture points XDG_RUNTIME_DIR at a temporary folder, so chunk files land in a place
 * the tests can list. SpeechChunkFile is also tested directly: it creates a file with its own name
 * in a private folder and removes it on destruction. Failures arrive as TranscriptionError.
 */
#include "support/FileModes.h"
#include "support/RunTask.h"
#include "SpeechFixture.h"
#include "speech/AppleSpeechTranscriptionEngine.h"
#include "speech/SpeechChunkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>


using namespace keldra;
using namespace keldra::test;

namespace {

const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

// A whole 16 kHz mono 16-bit WAV file around the PCM, as the recorder's chunks are.
QByteArray recorderWav(const QByteArray& pcm)
{
    const auto le32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    QByteArray wav("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // samples.
    wav += le32(quint32(36 + pcm.size()));
    // The length is given explicitly because the literal contains zero bytes, at which a plain C
    // string would end. After the tag come a format block length of 16, format 1 (PCM) and one
    // channel.
    wav += QByteArray("WAVEfmt \x10\0\0\0\x01\0\x01\0", 16);
    // Samples per second, then bytes per second: 16000 samples of 2 bytes each.
    wav += le32(16000) + le32(32000);
    wav += QByteArray("\x02\0\x10\0data", 8);
    wav += le32(quint32(pcm.size()));
    return wav + pcm;
}

// Each test has its own runtime folder, as the session gives one per login.
class AppleSpeechTranscriptionEngineTest : public ::testing::Test {
protected:
    // Remembers the old value before replacing it, so that the destructor can put it back. An
    // engine or chunk file made in a test body then sees the temporary folder.
    AppleSpeechTranscriptionEngineTest() : previous_(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    }
    ~AppleSpeechTranscriptionEngineTest() override { qputenv("XDG_RUNTIME_DIR", previous_); }

    QString chunkFolder() const { return runtime_.path() + QStringLiteral("/keldra-speech"); }
    // Hidden files are included, so a leftover under a dotted name would show too. A folder that
    // doesn't exist gives an empty list.
    QStringList chunkFiles() const { return QDir(chunkFolder()).entryList(QDir::Files | QDir::Hidden); }

    // Runs one transcription and returns the case of its TranscriptionError, or empty if it
    // succeeds. Other exceptions pass through and fail the test.
    std::optional<TranscriptionError::Case> failure(AppleSpeechTranscriptionEngine& engine, const QByteArray& wav)
    {
        try {
            runTask(engine.transcribe(wav, 0, 0, 3));
        } catch (const TranscriptionError& error) {
            return error.errorCase();
        }
        return std::nullopt;
    }

    QTemporaryDir runtime_;
    UsualUmask umask_;

private:
    QByteArray previous_;
};

} // namespace

TEST_F(AppleSpeechTranscriptionEngineTest, RecognisesMostDistinctiveWordsOfSpokenEnglish)
{
    // Two chunks of one index in flight at once: each has its own file and its own decoder.
    AppleSpeechTranscriptionEngine engine(usEnglish);
    // Both tasks are created before either is waited for, with the same audio and index, so a
    // shared file name or decoder state could make them disturb each other.
    auto first = engine.transcribe(spokenWav(), 4, 12, 24);
    auto second = engine.transcribe(spokenWav(), 4, 12, 24);
    const QString heard = runTask(std::move(first), std::chrono::seconds(60));
    const QString heardAgain = runTask(std::move(second), std::chrono::seconds(60));

    EXPECT_GE(recalled(heard.toStdString()), minimumRecall) << "heard: " << heard.toStdString();
    // The same audio must give the same text, whatever the other task was doing.
    EXPECT_EQ(heardAgain, heard);
    EXPECT_TRUE(chunkFiles().isEmpty());
    EXPECT_EQ(modeOf(chunkFolder()), 0700);
}

// A session without a language (the "C" locale) is taken as English rather than refused.
TEST_F(AppleSpeechTranscriptionEngineTest, SilenceIsEmptyText)
{
    for (const QLocale& locale : {usEnglish, QLocale::c()}) {
        AppleSpeechTranscriptionEngine engine(locale);
        // 32000 zero bytes are one second of silence at 16000 two-byte samples a second.
        EXPECT_EQ(runTask(engine.transcribe(recorderWav(QByteArray(32000, '\0')), 0, 0, 1)), QString());
    }
}

TEST_F(AppleSpeechTranscriptionEngineTest, FailuresLeaveNoChunkFileBehind)
{
    const struct {
        const char* label;
        QLocale locale;
        QByteArray wav;
        TranscriptionError::Case expected;
    } cases[] = {
        {"no recognizer for German", QLocale(QLocale::German, QLocale::Germany), recorderWav(QByteArray(3200, '\0')),
         TranscriptionError::Case::recognizerUnavailable},
        {"not a WAV file", usEnglish, QByteArray("not audio at all"), TranscriptionError::Case::engineFailure},
        {"empty", usEnglish, QByteArray(), TranscriptionError::Case::engineFailure},
    };
    for (const auto& c : cases) {
        // Constructed outside failure(), so even the German engine has to construct without
        // throwing. The error is expected from transcribe().
        AppleSpeechTranscriptionEngine engine(c.locale);
        EXPECT_EQ(failure(engine, c.wav), c.expected) << c.label;
        EXPECT_TRUE(chunkFiles().isEmpty()) << c.label;
    }
}

TEST_F(AppleSpeechTranscriptionEngineTest, ChunkFilesArePrivateUniqueAndRemoved)
{
    QString firstPath;
    {
        // The inner scope ends the life of both files. firstPath is kept outside it, so their
        // removal can be checked afterwards.
        const SpeechChunkFile first(QByteArray("abc"), 5);
        const SpeechChunkFile second(QByteArray("abc"), 5);
        firstPath = first.path();
        EXPECT_NE(first.path(), second.path());
        // The name holds the index, here 5, and an upper-case UUID. The UUID is what keeps two
        // chunks of one index apart.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^speech-chunk-5-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.wav$"))
                        .match(QFileInfo(first.path()).fileName())
                        .hasMatch())
            << first.path().toStdString();
        EXPECT_EQ(QFileInfo(first.path()).absolutePath(), chunkFolder());
        // Comparing the whole map also shows that nothing else lies in the folder: it is 0700 and
        // both files are 0600.
        EXPECT_EQ(modesBelow(chunkFolder()),
                  (std::map<QString, int>{{chunkFolder(), 0700}, {first.path(), 0600}, {second.path(), 0600}}));
        QFile file(first.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("abc"));
    }
    EXPECT_FALSE(QFile::exists(firstPath));
    EXPECT_TRUE(chunkFiles().isEmpty());
}

TEST_F(AppleSpeechTranscriptionEngineTest, AnOpenFolderIsNarrowedAndALinkedOneRefused)
{
    ASSERT_TRUE(QDir().mkdir(chunkFolder()));
    // Qt writes permissions as hex digits for owner, current user, group and others. This is 0755,
    // which lets others list the folder until a chunk file narrows it.
    QFile::setPermissions(chunkFolder(), QFileDevice::Permissions(0x7755));
    { const SpeechChunkFile file(QByteArray("x"), 0); }
    EXPECT_EQ(modeOf(chunkFolder()), 0700);

    QTemporaryDir elsewhere;
    // The real folder has to go first, as the link takes its name.
    ASSERT_TRUE(QDir(chunkFolder()).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), chunkFolder()));
    EXPECT_THROW(SpeechChunkFile(QByteArray("x"), 0), TranscriptionError);
    // The refusal must come before anything is written through the link.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(AppleSpeechTranscriptionEngineTest, AuthorizationIsGranted)
{
    EXPECT_TRUE(runTask(AppleSpeechTranscriptionEngine::requestAuthorization()));
}
