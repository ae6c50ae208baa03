#include "chat/ChatComposeFlow.h"

#include "audio/FakeAudioHardware.h"
#include "devserver/DevServer.h"
#include "speech/ChatVoiceInputViewModel.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace keldra {
namespace {

using namespace std::chrono_literals;

// The transcription answers over the network, long after dictation was finished: the draft must
// still get its words (the work once resumed into a closure that no longer existed).
TEST(ChatComposeFlowTest, FinishedDictationJoinsTheDraftWhenTheTranscriptionAnswers)
{
    test::FakeAudioHardware hardware;
    hardware.addDesk();
    test::TestClock clock;
    test::TestBackend backend;
    ChatVoiceInputViewModel voice{hardware, clock};
    test::runTask(voice.startRecording());
    for (int buffer = 0; buffer < 12; ++buffer)
        ASSERT_TRUE(hardware.engines.back()->pushConstant(0.5f, 4096));

    QObject owner;
    std::optional<QString> draft;
    QEventLoop answered;
    chat_compose::finishDictation(
        &owner, voice, backend.sharedClient(), [] { return QStringLiteral("Notes:"); },
        [&](QString text) {
            draft = std::move(text);
            answered.quit();
        },
        QStringLiteral("ChatComposeFlowTest"));
    QTimer::singleShot(20s, &answered, &QEventLoop::quit);
    answered.exec();
    EXPECT_EQ(draft, QStringLiteral("Notes: ") + QString::fromLatin1(devserver::TranscriptScript::defaultText));
}

} // namespace
} // namespace keldra
