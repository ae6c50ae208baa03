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

// Plays speech into a sink while the main thread keeps serving events.
void speakWhileServing(const QString& sink, const QString& text)
{
    QProcess speech;
    speech.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("espeak-ng --stdout \"$1\" | paplay -d \"$2\""),
                                        QStringLiteral("speak"), text, sink});
    ASSERT_TRUE(waitUntil([&] { return speech.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
    ASSERT_EQ(speech.exitCode(), 0) << speech.readAllStandardError().toStdString();
}

// On the session's sound server, a user records speech with the computer's audio, pauses and
// resumes, loses the microphone, stops, and finds the M4A with its chunks and the two sources
// beside it.
TEST(MacRecordingViewPulseTest, ARecordingThroughPauseAndAnUnpluggedMicrophoneIsSavedAsAnM4A)
{
    if (!pulseServerRuns())
        GTEST_SKIP() << "needs the private pulseaudio of tests/support/with-pulse";
    bool loaded = false;
    const QString usbMic = pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                  QStringLiteral("source_name=keldra_usb_mic"),
                                  QStringLiteral("master=keldra_mic_feed.monitor"),
                                  QStringLiteral("source_properties=device.description=USBMic")},
                                 &loaded).trimmed();
    ASSERT_TRUE(loaded);
    pactl({QStringLiteral("set-default-source"), QStringLiteral("keldra_usb_mic")});

    AppState appState;
    appState.startRecording(std::nullopt);
    MacRecordingView view(appState, AudioHardware::system(), true);
    ASSERT_TRUE(waitUntil([&] { return view.phase() != Phase::starting; }));
    ASSERT_EQ(view.phase(), Phase::recording)
        << view.findChild<QLabel*>("recording-message")->text().toStdString();
    ASSERT_EQ(view.recorder().micDeviceInfo()->name, QStringLiteral("USBMic"));

    speakWhileServing(QStringLiteral("keldra_mic_feed"), QStringLiteral("The quarterly figures went out on time"));
    speakWhileServing(QStringLiteral("keldra_speakers"), QStringLiteral("Thanks, that works for us"));

    view.findChild<QPushButton*>("recording-pause")->click();
    EXPECT_TRUE(view.recorder().isPaused());
    view.findChild<QPushButton*>("recording-resume")->click();
    ASSERT_TRUE(waitUntil([&] { return !view.recorder().isPaused(); }));

    pactl({QStringLiteral("unload-module"), usbMic});
    ASSERT_TRUE(waitUntil([&] { return view.recorder().micDeviceInfo()->name == QStringLiteral("Microphone"); },
                          std::chrono::seconds(20)));
    speakWhileServing(QStringLiteral("keldra_mic_feed"), QStringLiteral("Still here on the other microphone"));

    view.findChild<QPushButton*>("recording-stop")->click();
    ASSERT_TRUE(waitUntil([&] { return view.phase() == Phase::saved; }, std::chrono::seconds(30)));
    ASSERT_TRUE(view.recorder().audioFileURL().has_value());
    const QFileInfo saved(*view.recorder().audioFileURL());
    EXPECT_EQ(saved.suffix(), "m4a");
    EXPECT_GT(saved.size(), 1000) << "seconds of speech, encoded";
    ASSERT_TRUE(view.recorder().savedSourcesFileURL().has_value());
    EXPECT_EQ(QFileInfo(*view.recorder().savedSourcesFileURL()).suffix(), "m4a");
    EXPECT_GE(view.chunkCount(), 1);
    const QStringList chunks = saved.dir().entryList({saved.completeBaseName() + QStringLiteral("-chunk-*.wav")});
    EXPECT_EQ(chunks.size(), view.chunkCount());
    const auto anchor = view.recorder().sourceSessionAnchor();
    ASSERT_TRUE(anchor.has_value());
    EXPECT_GE(anchor->pauses.size(), 2u) << "the user's pause and the microphone's switch";
}

} // namespace
} // namespace keldra::test
