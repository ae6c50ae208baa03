#include "support/FileModes.h"
#include "support/RunTask.h"
#include "SpokenWav.h"
#include "speech/AppleSpeechTranscriptionEngine.h"
#include "speech/SpeechChunkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace keldra;
using namespace keldra::test;

namespace {

const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

// Each test has its own runtime folder, as the session gives one per login.
class AppleSpeechTranscriptionEngineTest : public ::testing::Test {
protected:
    AppleSpeechTranscriptionEngineTest() : previous_(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    }
    ~AppleSpeechTranscriptionEngineTest() override { qputenv("XDG_RUNTIME_DIR", previous_); }

    QString chunkFolder() const { return runtime_.path() + QStringLiteral("/keldra-speech"); }
    QStringList chunkFiles() const { return QDir(chunkFolder()).entryList(QDir::Files | QDir::Hidden); }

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

std::set<QString> wordsOf(const QString& text)
{
    const QStringList words = text.toLower().split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
    return {words.begin(), words.end()};
}

} // namespace

TEST_F(AppleSpeechTranscriptionEngineTest, RecognisesMostDistinctiveWordsOfSpokenEnglish)
{
    const QString said = QStringLiteral("the president announced a new government program for small businesses. "
                                        "my computer needs more memory and a faster processor");
    const std::set<QString> distinctive = {
        QStringLiteral("president"), QStringLiteral("announced"), QStringLiteral("government"),
        QStringLiteral("program"),   QStringLiteral("small"),     QStringLiteral("businesses"),
        QStringLiteral("computer"),  QStringLiteral("memory"),    QStringLiteral("faster"),
        QStringLiteral("processor")};
    AppleSpeechTranscriptionEngine engine(usEnglish);
    const QString heard = runTask(engine.transcribe(spokenWav(said), 4, 12, 15), std::chrono::seconds(60));

    const std::set<QString> words = wordsOf(heard);
    int recalled = 0;
    for (const QString& word : distinctive)
        recalled += words.contains(word) ? 1 : 0;
    EXPECT_GE(recalled, 8) << "heard: " << heard.toStdString();
    EXPECT_TRUE(chunkFiles().isEmpty());
    EXPECT_EQ(modeOf(chunkFolder()), 0700);
}

TEST_F(AppleSpeechTranscriptionEngineTest, SilenceIsEmptyText)
{
    AppleSpeechTranscriptionEngine engine(usEnglish);
    EXPECT_EQ(runTask(engine.transcribe(recorderWav(QByteArray(32000, '\0')), 0, 0, 1)), QString());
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
        AppleSpeechTranscriptionEngine engine(c.locale);
        EXPECT_EQ(failure(engine, c.wav), c.expected) << c.label;
        EXPECT_TRUE(chunkFiles().isEmpty()) << c.label;
    }
}

TEST_F(AppleSpeechTranscriptionEngineTest, ChunkFilesArePrivateUniqueAndRemoved)
{
    QString firstPath;
    {
        const SpeechChunkFile first(QByteArray("abc"), 5);
        const SpeechChunkFile second(QByteArray("abc"), 5);
        firstPath = first.path();
        EXPECT_NE(first.path(), second.path());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^speech-chunk-5-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.wav$"))
                        .match(QFileInfo(first.path()).fileName())
                        .hasMatch())
            << first.path().toStdString();
        EXPECT_EQ(QFileInfo(first.path()).absolutePath(), chunkFolder());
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
    QFile::setPermissions(chunkFolder(), QFileDevice::Permissions(0x7755));
    { const SpeechChunkFile file(QByteArray("x"), 0); }
    EXPECT_EQ(modeOf(chunkFolder()), 0700);

    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(chunkFolder()).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), chunkFolder()));
    EXPECT_THROW(SpeechChunkFile(QByteArray("x"), 0), TranscriptionError);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(AppleSpeechTranscriptionEngineTest, AuthorizationIsGranted)
{
    EXPECT_TRUE(runTask(AppleSpeechTranscriptionEngine::requestAuthorization()));
}
