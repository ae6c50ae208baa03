#include "app/AppState.h"
#include "audio/AudioHardware.h"
#include "audio/AudioRecorder.h"
#include "audio/PulseTestServer.h"
#include "recording/views/MacRecordingView.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using Phase = MacRecordingView::Phase;

// On the session's sound server, speech into the microphone is saved as an M4A with its chunks
// beside it, as a user finds them after Stop.
TEST(MacRecordingViewPulseTest, SpeechIntoTheMicrophoneIsSavedAsAnM4AWithItsChunks)
{
    if (!pulseServerRuns())
        GTEST_SKIP() << "needs the private pulseaudio of tests/support/with-pulse";
    AppState appState;
    appState.startRecording(std::nullopt);
    MacRecordingView view(appState, AudioHardware::system(), true);
    ASSERT_TRUE(waitUntil([&] { return view.phase() != Phase::starting; }));
    ASSERT_EQ(view.phase(), Phase::recording)
        << view.findChild<QLabel*>("recording-message")->text().toStdString();

    QProcess speech;
    speech.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("espeak-ng --stdout 'The quarterly figures went out on "
                                                       "time' | paplay -d keldra_mic_feed")});
    ASSERT_TRUE(waitUntil([&] { return speech.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
    ASSERT_EQ(speech.exitCode(), 0) << speech.readAllStandardError().toStdString();

    view.findChild<QPushButton*>("recording-stop")->click();
    ASSERT_TRUE(waitUntil([&] { return view.phase() == Phase::saved; }, std::chrono::seconds(30)));
    ASSERT_TRUE(view.recorder().audioFileURL().has_value());
    const QFileInfo saved(*view.recorder().audioFileURL());
    EXPECT_EQ(saved.suffix(), "m4a");
    EXPECT_GT(saved.size(), 1000) << "seconds of speech, encoded";
    EXPECT_GE(view.chunkCount(), 1);
    const QStringList chunks = saved.dir().entryList({saved.completeBaseName() + QStringLiteral("-chunk-*.wav")});
    EXPECT_EQ(chunks.size(), view.chunkCount());
}

} // namespace
} // namespace keldra::test
