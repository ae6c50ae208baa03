#include "speech/SpeechDictationEngine.h"

#include "PulseTestServer.h"
#include "speech/Dictation.h"
#include "speech/SphinxDecoderPool.h"
#include "speech/views/DictationInserter.h"
#include "support/RunTask.h"

#include <QProcess>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Dictation as the notes editor runs it: speech into the private server's microphone ends up as
// a finished phrase in the editor, and stays there when dictation stops.
TEST(SpeechDictationEngineTest, SpeechIntoTheMicrophoneBecomesTextInTheEditor)
{
    if (!test::pulseServerRuns() || !SphinxDecoderPool::isAvailable())
        GTEST_SKIP() << "needs the private pulseaudio of with-pulse and pocketsphinx-en-us";
    QTextEdit edit;
    Dictation dictation([] { return std::make_unique<SpeechDictationEngine>(QLocale(QLocale::English)); },
                        []() -> QCoro::Task<Dictation::Access> { co_return Dictation::Access::grant(); });
    test::runTask(dictation.start([&] { return std::make_unique<DictationInserter>(&edit); }));
    ASSERT_EQ(dictation.state(), Dictation::State::listening());

    // espeak-ng's klatt voice, which pocketsphinx's US English model hears best.
    QProcess speaking;
    speaking.start(QStringLiteral("sh"), {QStringLiteral("-c"),
        QStringLiteral("espeak-ng -v en-us+klatt --stdout 'Please schedule a meeting with the marketing team on Tuesday "
                       "afternoon.' | paplay -d keldra_mic_feed")});
    ASSERT_TRUE(speaking.waitForFinished(30000));
    // Live decoding starts each phrase without the whole recording's statistics, so it hears less
    // than a chunk decoded whole: a few of the distinctive words are asked for, not all.
    const QStringList words{"schedule", "meeting", "marketing", "team", "tuesday", "afternoon"};
    const auto heard = [&] {
        int count = 0;
        for (const QString& word : words)
            count += edit.toPlainText().contains(word, Qt::CaseInsensitive);
        return count;
    };
    // A finished phrase is one undo step; live words never stay on the undo stack beside it.
    EXPECT_TRUE(test::serveEventsUntil([&] { return heard() >= 2 && edit.document()->availableUndoSteps() >= 1; }))
        << edit.toPlainText().toStdString();
    dictation.stop();
    EXPECT_EQ(dictation.state(), Dictation::State::off());
    EXPECT_GE(heard(), 2) << edit.toPlainText().toStdString();
}

TEST(SpeechDictationEngineTest, OtherLanguagesAreUnavailable)
{
    SpeechDictationEngine engine{QLocale(QLocale::German)};
    try {
        engine.start([](DictationUpdate) {});
        FAIL() << "started";
    } catch (const DictationError& error) {
        EXPECT_EQ(error.userMessage(), "Dictation is not available for this language on this computer.");
    }
}

} // namespace
} // namespace keldra
